#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "scene/Node.h"

namespace fern_test {

// Holds the creator's reference and gives it back when the test ends.
struct ReleaseRef {
    void operator()(fern::Ref* object) const { object->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, ReleaseRef>;

template <class T, class... Args>
Owned<T> makeOwned(Args&&... args) {
    return Owned<T>(new T(std::forward<Args>(args)...));
}

// A node that sets a flag when it is destroyed.
class TrackedNode : public fern::Node {
public:
    explicit TrackedNode(bool* destroyed) : _destroyed(destroyed) {}
    ~TrackedNode() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

// What a recording node saw when it was asked to draw.
struct DrawRecord {
    std::string name;
    uint32_t flags;
    fern::Mat4 transform;
};

// A node whose draw appends its name, flags and transform to a shared log.
class RecordingNode : public fern::Node {
public:
    RecordingNode(std::vector<DrawRecord>* log, const std::string& label) : _log(log), _label(label) {}

    void draw(fern::Renderer*, const fern::Mat4& transform, uint32_t flags) override {
        _log->push_back({_label, flags, transform});
    }
    using fern::Node::draw;

private:
    std::vector<DrawRecord>* _log;
    std::string _label;
};

std::vector<std::string> drawnNames(const std::vector<DrawRecord>& log);

// Element by element within a tolerance, naming the first element that differs.
::testing::AssertionResult matricesNear(const fern::Mat4& actual, const fern::Mat4& expected,
                                        float tolerance = 1e-4f);

fern::Mat4 matrixFromColumns(std::initializer_list<float> elements);

}  // namespace fern_test
