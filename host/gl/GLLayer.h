#pragma once

#include <string>

namespace host {

class View;

// The GL layer behind a GL-backed view: its drawable is as large as the view's bounds times the view's
// content scale, in the colour format of its drawable properties.
class GLLayer {
public:
    static constexpr const char* kColorFormatRGBA8 = "EAGLColorFormatRGBA8";
    static constexpr const char* kColorFormatRGB565 = "EAGLColorFormat565";

    struct DrawableProperties {
        bool retainedBacking = false;
        std::string colorFormat = kColorFormatRGBA8;
    };

    explicit GLLayer(const View& view) : view_(view) {}

    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    const DrawableProperties& drawableProperties() const { return properties_; }
    void setDrawableProperties(const DrawableProperties& properties) { properties_ = properties; }

    // The drawable's size in pixels, rounded to whole pixels (0 for an empty or negative size).
    int drawableWidth() const;
    int drawableHeight() const;

private:
    const View& view_;
    bool opaque_ = false;
    DrawableProperties properties_;
};

}  // namespace host
