#pragma once

#include <memory>

// An empty request: a view that has been given one knows that loading was asked for.
class QVADRequest {
public:
    static std::shared_ptr<QVADRequest> request() { return std::make_shared<QVADRequest>(); }
};
