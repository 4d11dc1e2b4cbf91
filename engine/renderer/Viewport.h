#pragma once

namespace fern {
namespace experimental {

// The rectangle a camera draws into: fractions of its frame buffer, or pixels for the default viewport.
class Viewport {
public:
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left), _bottom(bottom), _width(width), _height(height) {}

    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};

}  // namespace experimental
}  // namespace fern
