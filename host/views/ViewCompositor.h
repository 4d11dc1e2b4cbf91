#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/views/Color.h"
#include "host/views/Font.h"
#include "host/views/Geometry.h"
#include "host/views/TextRenderer.h"

namespace host {

struct GLExtensions;
class Image;
class Label;
class View;

// Draws the views that lie in front of a GL-backed view over that view's frame, in the GL context that
// draws the frame: what is in front of the GL view in its window's tree (its subviews, and the views
// above it) appears in the frame the way the platform composites them. Backgrounds, images of image
// views and buttons, and the text of labels and text controls (with the placeholder while empty and the
// caret while editing) are drawn, through the views' frames, transforms and alpha as their animations
// show them at this moment; hidden views and their subviews are not, nor views wholly off the frame
// (their subviews may still reach it). Web and movie pages are not rendered: their views show their
// background only.
//
// Each picture becomes a texture once, from the pixels its image decoded when it was made, and is
// uploaded again only when it changes. The GL state found
// on entry is put back before returning; when nothing is in front of the GL view no GL call is made.
class ViewCompositor {
public:
    explicit ViewCompositor(const GLExtensions& extensions) : _extensions(extensions) {}
    // The GL names must have been released with releaseGL, with their context current.
    ~ViewCompositor() = default;
    ViewCompositor(const ViewCompositor&) = delete;
    ViewCompositor& operator=(const ViewCompositor&) = delete;

    // Draws over the bound frame buffer, `width` x `height` pixels covering `surfaceView`'s bounds.
    void drawOver(const View& surfaceView, int width, int height);
    // Deletes the GL names made so far; the compositor can draw again afterwards.
    void releaseGL();

    // How a label's text is drawn: in its box, its font, colour and alignment, centred vertically.
    static TextRenderer::Style labelStyle(const Label& label);

    // Textures uploaded since the compositor began, and the quads of the last drawing.
    int textureUploads() const { return _uploads; }
    std::size_t drawnQuads() const { return _quads.size(); }

private:
    // A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
    struct Affine {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    };
    struct Texture {
        GLuint name = 0;
        int width = 0;
        int height = 0;
        // Pixels waiting for their upload (premultiplied RGBA, top row first): its own, or an image's,
        // which the image's views keep alive through the frame that uploads them.
        std::vector<std::uint8_t> pixels;
        const std::vector<std::uint8_t>* source = nullptr;
        bool needsUpload = false;
    };
    struct ImageTexture {
        std::weak_ptr<Image> image;
        Texture texture;
    };
    // What a view's text texture shows; drawn again when any of it changes.
    struct TextTexture {
        std::string text;
        TextRenderer::Style style;
        // The box, in pixels; the ink that reaches out of it widens the texture, which holds the box
        // `boxLeft`, `boxTop` pixels in.
        int boxWidth = 0;
        int boxHeight = 0;
        int boxLeft = 0;
        int boxTop = 0;
        TextRenderer::Caret caret;
        Texture texture;
        bool used = false;
    };
    struct Quad {
        // x, y (clip space) and u, v of the four corners, as a strip.
        float vertices[16];
        Texture* texture;
        float color[4];  // premultiplied
    };
    struct SavedState;
    enum class CaretPlace { None, Start, End };

    void visit(const View& view, const Affine& parentToRoot, double parentAlpha);
    // Whether any of `rect` (in the view's points) lies on the frame.
    bool reachesFrame(const Affine& toRoot, const Rect& rect) const;
    void addContent(const View& view, const Affine& toRoot, double alpha);
    void addQuad(const Affine& toRoot, const Rect& rect, Texture* texture, const Color& tint, double alpha);
    void addImage(const std::shared_ptr<Image>& image, const Affine& toRoot, const Rect& rect, double alpha);
    // The text texture of `view` for `text` in a box of `rect` points; null when there is nothing to draw.
    TextTexture* textTexture(const View& view, const std::string& text, const TextRenderer::Style& style,
                             const Rect& rect);
    void addText(const View& view, const std::string& text, const TextRenderer::Style& style,
                 const Rect& rect, const Affine& toRoot, double alpha, CaretPlace caret);

    bool prepareGL();
    void upload(Texture& texture);
    void drawQuads();
    void forgetUnused();

    const GLExtensions& _extensions;
    // The frame being drawn.
    const View* _surfaceView = nullptr;
    bool _drawing = false;
    Affine _rootToPixels;
    double _pixelsPerPoint = 1;
    int _width = 0;
    int _height = 0;
    double _now = 0;
    std::vector<Quad> _quads;
    std::vector<float> _vertexData;

    GLuint _program = 0;
    GLint _colorLocation = -1;
    GLuint _buffer = 0;
    Texture _white;
    std::unordered_map<const Image*, ImageTexture> _images;
    std::unordered_map<const View*, TextTexture> _texts;
    int _uploads = 0;
    bool _failed = false;
};

}  // namespace host
