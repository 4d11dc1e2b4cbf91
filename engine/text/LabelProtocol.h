#pragma once

#include <string>

namespace fern {

// The text interface the label nodes share.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace fern
