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

    explicit GLLayer(const View& view) : _view(view) {}
    // Contexts that gave this layer storage let go of it.
    ~GLLayer();
    GLLayer(const GLLayer&) = delete;
    GLLayer& operator=(const GLLayer&) = delete;

    // The view the layer backs.
    const View& view() const { return _view; }

    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }

    const DrawableProperties& drawableProperties() const { return _properties; }
    void setDrawableProperties(const DrawableProperties& properties) { _properties = properties; }

    // The drawable's size in pixels, rounded to whole pixels (0 for an empty or negative size).
    int drawableWidth() const;
    int drawableHeight() const;

private:
    const View& _view;
    bool _opaque = false;
    DrawableProperties _properties;
};

}  // namespace host
