/*
 * Paints the views in front of a GL surface view over the frame in the current GL context.
 * `drawOver` walks the whole tree from its root, and `visit` starts collecting once it meets the
 * surface view, so what lies behind is left out. Content becomes textured quads in back-to-front
 * order, which `drawQuads` uploads and draws between saving and restoring the caller's GL state.
 * Textures are kept between frames, per image and per view with text, and `forgetUnused` then
 * drops stale ones. Drawing and `releaseGL` need the context that owns these textures to be
 * current.
 */
#include "host/views/ViewCompositor.h"

#include <algorithm>
#include <cmath>

#include "host/app/Clock.h"
#include "host/app/Log.h"
#include "host/gl/GLExtensions.h"
#include "host/views/Button.h"
#include "host/views/Image.h"
#include "host/views/ImageView.h"
#include "host/views/Label.h"
#include "host/views/TextField.h"
#include "host/views/TextView.h"
#include "host/views/View.h"

namespace host {

namespace {

// Below this the view adds nothing to the frame.
constexpr double kInvisibleAlpha = 0.002;
// The platform's caret: 2 points wide, in its tint blue.
constexpr double kCaretWidth = 2;
const Color kCaretColor{0, 122.0 / 255, 1, 1};
const Color kPlaceholderColor{0.7, 0.7, 0.7, 1};
// A text view's text keeps this inset from its edges: 8 points above and below, 5 at the sides.
constexpr double kTextViewInsetX = 5;
constexpr double kTextViewInsetY = 8;
// The system font size of text controls that were given no font.
constexpr double kDefaultFontSize = 17;

// Positions arrive in clip coordinates, worked out on the CPU by `addQuad`, so there is no matrix
// to set.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// `u_color` comes multiplied by its alpha. White at half alpha is 0.5 in all four channels, which
// fades a premultiplied texel evenly.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

// `SavedState` saves and restores attributes 0 and 1 by number, so these two must stay within that
// range.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 1;
// The vertex array binding of GL_OES_vertex_array_object.
constexpr GLenum kVertexArrayBinding = 0x85B5;

// Returns 0 on failure, which GL does not use as a shader name, so the caller can test the result
// directly.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    log("host: the view compositor's shader does not compile: %s", info);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// The GL state the compositor changes, as it was found.
struct ViewCompositor::SavedState {
    GLint program = 0;
    GLint activeTexture = GL_TEXTURE0;
    GLint texture = 0;
    GLint arrayBuffer = 0;
    GLint vertexArray = 0;
    GLint viewport[4] = {};
    GLboolean blend = GL_FALSE, scissor = GL_FALSE, depth = GL_FALSE, stencil = GL_FALSE, cull = GL_FALSE;
    GLint blendSrcRGB = GL_ONE, blendDstRGB = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
    GLint blendEquationRGB = GL_FUNC_ADD, blendEquationAlpha = GL_FUNC_ADD;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint unpackAlignment = 4;
    struct Attribute {
        GLint enabled = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0, buffer = 0;
        void* pointer = nullptr;
    } attributes[2];

    void save(const GLExtensions& extensions) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // The caller's unit is read before unit 0 is selected. Texture bindings belong to a unit,
        // and the compositor binds on unit 0 alone.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        // Without the extension `vertexArray` stays 0, and `restore` then makes no call to bind
        // one.
        if (extensions.hasVertexArrayObject()) {
            glGetIntegerv(kVertexArrayBinding, &vertexArray);
            // The attributes below are those of the default vertex array.
            if (vertexArray) extensions.bindVertexArrayOES(0);
        }
        glGetIntegerv(GL_VIEWPORT, viewport);
        blend = glIsEnabled(GL_BLEND);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        depth = glIsEnabled(GL_DEPTH_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRGB);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRGB);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRGB);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
        for (GLuint i = 0; i < 2; ++i) {
            Attribute& a = attributes[i];
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
            glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
        }
    }

    void restore(const GLExtensions& extensions) const {
        for (GLuint i = 0; i < 2; ++i) {
            const Attribute& a = attributes[i];
            // `glVertexAttribPointer` records the buffer bound at the time of the call, so the
            // attribute's own buffer has to be bound first.
            glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(a.buffer));
            glVertexAttribPointer(i, a.size, static_cast<GLenum>(a.type), a.normalized ? GL_TRUE : GL_FALSE,
                                  a.stride, a.pointer);
            if (a.enabled) {
                glEnableVertexAttribArray(i);
            } else {
                glDisableVertexAttribArray(i);
            }
        }
        // Comes after the loop, which changes this binding.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        // Rebound once the default array's attributes are back in place; any earlier, and the loop
        // above would overwrite the caller's vertex array instead.
        if (vertexArray) extensions.bindVertexArrayOES(static_cast<GLuint>(vertexArray));
        glUseProgram(static_cast<GLuint>(program));
        // Unit 0 is still active here, the unit this binding was read from. The caller's unit is
        // selected afterwards.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        const auto set = [](GLenum capability, GLboolean on) {
            if (on) {
                glEnable(capability);
            } else {
                glDisable(capability);
            }
        };
        set(GL_BLEND, blend);
        set(GL_SCISSOR_TEST, scissor);
        set(GL_DEPTH_TEST, depth);
        set(GL_STENCIL_TEST, stencil);
        set(GL_CULL_FACE, cull);
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRGB), static_cast<GLenum>(blendDstRGB),
                            static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
        glBlendEquationSeparate(static_cast<GLenum>(blendEquationRGB),
                                static_cast<GLenum>(blendEquationAlpha));
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    }
};

void ViewCompositor::drawOver(const View& surfaceView, int width, int height) {
    _quads.clear();
    const Size bounds = surfaceView.bounds().size;
    // Keeps the divisions by the bounds and by the frame size below from meeting a zero.
    if (width <= 0 || height <= 0 || bounds.width <= 0 || bounds.height <= 0) return;
    _surfaceView = &surfaceView;
    _drawing = false;
    _width = width;
    _height = height;
    // Taken from the width alone: 640 pixels across 320 points give 2. It sets the resolution of
    // text, while positions are scaled separately in x and y.
    _pixelsPerPoint = width / bounds.width;
    _now = 0;
    // Read once for the whole walk, so that all views show their animations at the same moment.
    Clock::nowSeconds(_now);

    // Starts at the top because views in front of the surface view may hang from any of its
    // ancestors.
    const View* root = &surfaceView;
    while (root->superview()) root = root->superview();
    visit(*root, Affine(), 1.0);
    _surfaceView = nullptr;
    // A frame with nothing to add leaves the GL state unread and unchanged. The clean-up below
    // still runs, so the textures of texts that have gone are freed.
    if (!_quads.empty()) drawQuads();
    forgetUnused();
}

// Handles a view before its subviews and these in list order, which is the order of painting.
// `_drawing` turns true at the surface view and stays so for the rest of the walk. If an ancestor
// of the surface view is hidden, that point is not reached and nothing is collected.
void ViewCompositor::visit(const View& view, const Affine& parentToRoot, double parentAlpha) {
    if (view.isHidden()) return;
    const View::Presentation shown = view.presentation(_now);
    const double alpha = parentAlpha * shown.alpha;
    // Once drawing, a view that shows nothing hides its subviews too.
    if (_drawing && alpha < kInvisibleAlpha) return;

    Affine toRoot = parentToRoot;
    // The root's own placement is ignored: its coordinates are the common space that the other
    // views are brought into.
    if (view.superview()) {
        // The view's points around its centre, through the transform, to the centre in the superview.
        const Size size = shown.frame.size;
        const AffineTransform& t = shown.transform;
        const double cx = shown.frame.origin.x + size.width / 2;
        const double cy = shown.frame.origin.y + size.height / 2;
        Affine local{t.a, t.b, t.c, t.d, 0, 0};
        // Places the bounds' corner so that the centre lands on (cx, cy) plus the shift. Without a
        // transform, a frame at (10, 20) of 100x40 gives 60 - 50 = 10 and 40 - 20 = 20, the
        // frame's origin.
        local.tx = cx + t.tx - (t.a * size.width / 2 + t.c * size.height / 2);
        local.ty = cy + t.ty - (t.b * size.width / 2 + t.d * size.height / 2);
        const Affine& p = parentToRoot;
        // The product of parent and local, with local applied first. Swapping them would apply the
        // parent's scale and turn in the wrong order.
        toRoot = {p.a * local.a + p.c * local.b,          p.b * local.a + p.d * local.b,
                  p.a * local.c + p.c * local.d,          p.b * local.c + p.d * local.d,
                  p.a * local.tx + p.c * local.ty + p.tx, p.b * local.tx + p.d * local.ty + p.ty};
    }

    if (&view == _surfaceView) {
        // Root points to pixels: undo the surface view's placement, then scale (pixels from the top).
        const double determinant = toRoot.a * toRoot.d - toRoot.b * toRoot.c;
        // A surface view flattened to nothing has no inverse. `_drawing` stays false, so the frame
        // gets no quads at all.
        if (std::abs(determinant) < 1e-12) return;
        const double sx = _width / view.bounds().size.width;
        const double sy = _height / view.bounds().size.height;
        const Affine& m = toRoot;
        // The inverse of the surface view's placement, scaled to pixels. With the surface at (0,
        // 100), 320x480 points on 640x960 pixels, this is a scale of 2 and a shift of (0, -200):
        // the root point (10, 110) lands on pixel (20, 20).
        _rootToPixels = {sx * m.d / determinant,
                         sy * -m.b / determinant,
                         sx * -m.c / determinant,
                         sy * m.a / determinant,
                         sx * (m.c * m.ty - m.d * m.tx) / determinant,
                         sy * (m.b * m.tx - m.a * m.ty) / determinant};
        _drawing = true;
        // The surface view's own content is the GL frame itself, so it adds no quad. Its subviews
        // begin again at alpha 1: the alpha of the surface view and its ancestors does not fade
        // them.
        for (const View* subview : view.subviews()) visit(*subview, toRoot, 1.0);
        return;
    }
    if (_drawing) addContent(view, toRoot, alpha);
    for (const View* subview : view.subviews()) visit(*subview, toRoot, alpha);
}

// The line count is kept from going below 0 before the conversion, since a negative number would
// become a huge `size_t`. The fifth value is true for any count other than 1.
TextRenderer::Style ViewCompositor::labelStyle(const Label& label) {
    return {label.font(),
            label.textColor(),
            label.textAlignment(),
            TextRenderer::VerticalPlacement::Center,
            label.numberOfLines() != 1,
            label.lineBreakMode() == LineBreakMode::TailTruncation,
            static_cast<std::size_t>(std::max(label.numberOfLines(), 0))};
}

// Compares the box around the four transformed corners with the frame. For a turned view the box
// is larger than the view, so the test may let through one that just misses, but it drops none
// that shows. A view that merely touches the edge is out: on a 640-pixel frame one starting at x =
// 640 fails.
bool ViewCompositor::reachesFrame(const Affine& toRoot, const Rect& rect) const {
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const Point corner : {rect.origin, Point{rect.origin.x + rect.size.width, rect.origin.y},
                               Point{rect.origin.x, rect.origin.y + rect.size.height},
                               Point{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}}) {
        const Point pixel = _rootToPixels.apply(toRoot.apply(corner));
        left = std::min(left, pixel.x);
        right = std::max(right, pixel.x);
        top = std::min(top, pixel.y);
        bottom = std::max(bottom, pixel.y);
    }
    return right > 0 && left < _width && bottom > 0 && top < _height;
}

// Adds the background first and the content over it. The kinds of view are tried in turn and the
// first match decides; a view of another kind adds its background alone.
void ViewCompositor::addContent(const View& view, const Affine& toRoot, double alpha) {
    const Rect bounds = view.bounds();
    // A view wholly off the frame adds nothing, and its text is not drawn.
    if (!reachesFrame(toRoot, bounds)) return;
    if (view.backgroundColor().alpha > 0) addQuad(toRoot, bounds, &_white, view.backgroundColor(), alpha);
    // Another GL view's frame is its own; only its subviews come through here.
    if (view.glLayer()) return;

    if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        addImage(imageView->image(), toRoot, bounds, alpha);
    } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
        // The Normal image is used whatever state the button is in.
        addImage(button->backgroundImageForState(ControlState::Normal), toRoot, bounds, alpha);
    } else if (const auto* label = dynamic_cast<const Label*>(&view)) {
        // Nothing is asked of the text cache here, so the label's earlier texture is dropped at
        // the end of the frame.
        if (label->text().empty()) return;
        addText(view, label->text(), labelStyle(*label), bounds, toRoot, alpha, CaretPlace::None);
    } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        const bool editing = field->isFirstResponder();
        const Rect rect = editing ? field->editingRectForBounds(bounds) : field->textRectForBounds(bounds);
        // A field without a font or colour of its own gets the default size and black. Center
        // holds unless the switch below finds Top or Bottom.
        TextRenderer::Style style{field->font().value_or(Font::systemFont(kDefaultFontSize)),
                                  field->textColor().value_or(Color{0, 0, 0, 1}), TextAlignment::Natural,
                                  TextRenderer::VerticalPlacement::Center, false};
        switch (field->contentVerticalAlignment()) {
            case ContentVerticalAlignment::Top:
                style.vertical = TextRenderer::VerticalPlacement::Top;
                break;
            case ContentVerticalAlignment::Bottom:
                style.vertical = TextRenderer::VerticalPlacement::Bottom;
                break;
            default:
                break;
        }
        // Tested before the secure case, so a secure field shows its placeholder as plain text. It
        // stays visible during editing until something is typed.
        if (field->text().empty() && !field->placeholder().empty()) {
            // The caret stands where typing will begin.
            addText(view, field->placeholder(),
                    {style.font, kPlaceholderColor, style.alignment, style.vertical, false}, rect, toRoot,
                    alpha, editing ? CaretPlace::Start : CaretPlace::None);
            return;
        }
        const CaretPlace caret = editing ? CaretPlace::End : CaretPlace::None;
        if (!field->isSecureTextEntry()) {
            addText(view, field->text(), style, rect, toRoot, alpha, caret);
            return;
        }
        // One dot per letter.
        std::string dots;
        for (const char byte : field->text()) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped: "é" takes two
            // bytes and yields one dot.
            if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) dots += "\xE2\x80\xA2";
        }
        addText(view, dots, style, rect, toRoot, alpha, caret);
    } else if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
        // A 100x60 view leaves 90x44 for its text. In a view too small for the insets the size is
        // zero or negative, and `addText` then draws neither text nor caret.
        const Rect rect{{kTextViewInsetX, kTextViewInsetY},
                        {bounds.size.width - 2 * kTextViewInsetX, bounds.size.height - 2 * kTextViewInsetY}};
        TextRenderer::Style style{textView->font().value_or(Font::systemFont(kDefaultFontSize)),
                                  textView->textColor().value_or(Color{0, 0, 0, 1}), TextAlignment::Natural,
                                  TextRenderer::VerticalPlacement::Top, true};
        addText(view, textView->text(), style, rect, toRoot, alpha,
                textView->isFirstResponder() ? CaretPlace::End : CaretPlace::None);
    }
}

void ViewCompositor::addQuad(const Affine& toRoot, const Rect& rect, Texture* texture, const Color& tint,
                             double alpha) {
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    Quad quad;
    // Top left, bottom left, top right, bottom right: the order in which a triangle strip covers
    // the rectangle with two triangles. `uv` follows the same order, with the texture's first row
    // at the top.
    const Point corners[4] = {{rect.origin.x, rect.origin.y},
                              {rect.origin.x, rect.origin.y + rect.size.height},
                              {rect.origin.x + rect.size.width, rect.origin.y},
                              {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const Point pixel = _rootToPixels.apply(toRoot.apply(corners[i]));
        // Pixels counted from the top left become clip coordinates from -1 to 1 with y pointing
        // up. On a 640x960 frame the pixel (160, 240) becomes (-0.5, 0.5).
        quad.vertices[i * 4 + 0] = static_cast<float>(pixel.x / _width * 2 - 1);
        quad.vertices[i * 4 + 1] = static_cast<float>(1 - pixel.y / _height * 2);
        quad.vertices[i * 4 + 2] = uv[i][0];
        quad.vertices[i * 4 + 3] = uv[i][1];
    }
    // Points to a texture held by the compositor, so no cache entry may be erased until
    // `drawQuads` is done.
    quad.texture = texture;
    // The tint's alpha and the view's are multiplied, then applied to the colours as the blending
    // expects: full red at 0.5 in a view at 0.5 gives red 0.25 and alpha 0.25.
    const double a = std::clamp(tint.alpha * alpha, 0.0, 1.0);
    quad.color[0] = static_cast<float>(std::clamp(tint.red, 0.0, 1.0) * a);
    quad.color[1] = static_cast<float>(std::clamp(tint.green, 0.0, 1.0) * a);
    quad.color[2] = static_cast<float>(std::clamp(tint.blue, 0.0, 1.0) * a);
    quad.color[3] = static_cast<float>(a);
    _quads.push_back(quad);
}

void ViewCompositor::addImage(const std::shared_ptr<Image>& image, const Affine& toRoot, const Rect& rect,
                              double alpha) {
    if (!image) return;
    // Found by the image's address, so views that share an image share its texture. The entry does
    // not keep the image alive.
    ImageTexture& entry = _images[image.get()];
    if (entry.image.expired()) {
        // A new image, or a new one where a released one was: its pixels were decoded when it was made.
        entry.image = image;
        entry.texture.width = static_cast<int>(image->pixelWidth());
        entry.texture.height = static_cast<int>(image->pixelHeight());
        // The pixels are read from the image itself at upload, without a copy in between. `upload`
        // clears this pointer.
        entry.texture.source = &image->pixels();
        entry.texture.needsUpload = true;
    }
    addQuad(toRoot, rect, &entry.texture, Color::white(), alpha);
}

// Returns the view's text picture, drawn again only when the text, the style or the box's size in
// pixels has changed; moving or fading a view costs no new drawing. Null means that the box rounds
// to no pixels: 33.3 points at scale 2 make 67 pixels, 0.2 points make 0.
ViewCompositor::TextTexture* ViewCompositor::textTexture(const View& view, const std::string& text,
                                                         const TextRenderer::Style& style, const Rect& rect) {
    const int width = static_cast<int>(std::lround(rect.size.width * _pixelsPerPoint));
    const int height = static_cast<int>(std::lround(rect.size.height * _pixelsPerPoint));
    if (width <= 0 || height <= 0) return nullptr;
    // There is one entry per view, so a field's placeholder, text and dots replace one another in
    // it.
    TextTexture& entry = _texts[&view];
    // Keeps the entry through this frame's `forgetUnused`.
    entry.used = true;
    const bool same =
        entry.boxWidth == width && entry.boxHeight == height && entry.text == text && entry.style == style;
    if (!same) {
        entry.text = text;
        entry.style = style;
        entry.boxWidth = width;
        entry.boxHeight = height;
        TextRenderer::Picture picture;
        picture.pixels = std::move(entry.texture.pixels);
        TextRenderer::shared().draw(text, style, width, height, _pixelsPerPoint, picture);
        entry.texture.pixels = std::move(picture.pixels);
        entry.texture.width = picture.width;
        entry.texture.height = picture.height;
        entry.boxLeft = picture.boxLeft;
        entry.boxTop = picture.boxTop;
        entry.caret = picture.caret;
        entry.texture.needsUpload = true;
    }
    return &entry;
}

void ViewCompositor::addText(const View& view, const std::string& text, const TextRenderer::Style& style,
                             const Rect& rect, const Affine& toRoot, double alpha, CaretPlace caret) {
    TextTexture* entry = textTexture(view, text, style, rect);
    if (!entry) return;
    // An empty text adds no quad, but its entry is still needed for the caret's position and
    // height.
    if (!text.empty()) {
        // The texture holds the box and the ink that reaches out of it.
        const Rect drawn{{rect.origin.x - entry->boxLeft / _pixelsPerPoint,
                          rect.origin.y - entry->boxTop / _pixelsPerPoint},
                         {rect.size.width + (entry->texture.width - entry->boxWidth) / _pixelsPerPoint,
                          rect.size.height + (entry->texture.height - entry->boxHeight) / _pixelsPerPoint}};
        addQuad(toRoot, drawn, &entry->texture, Color::white(), alpha);
    }
    if (caret == CaretPlace::None) return;
    const TextRenderer::Caret& at = entry->caret;
    const bool atEnd = caret == CaretPlace::End;
    // Held back at the right edge so that the whole caret stays inside the box: in a box 100
    // points wide, text ending at 100 puts it at 98.
    const double x = std::min(rect.origin.x + (atEnd ? at.x : at.start) / _pixelsPerPoint,
                              rect.origin.x + rect.size.width - kCaretWidth);
    const double top = rect.origin.y + (atEnd ? at.top : at.startTop) / _pixelsPerPoint;
    addQuad(toRoot, {{x, top}, {kCaretWidth, at.height / _pixelsPerPoint}}, &_white, kCaretColor, alpha);
}

// Makes the program, the vertex buffer and the white texture on first use. It changes the current
// program, so `drawQuads` calls it after saving the state.
bool ViewCompositor::prepareGL() {
    if (_program) return true;
    // A failure is remembered, so it is not tried and logged again in every frame. `releaseGL`
    // clears it.
    if (_failed) return false;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLint linked = GL_FALSE;
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attribute locations take effect at the link, so they are bound before it.
        glBindAttribLocation(program, kPositionAttribute, "a_position");
        glBindAttribLocation(program, kTexCoordAttribute, "a_texCoord");
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // GL keeps an attached shader until its program goes, so the names can be given up here
    // whether or not the link succeeded.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!linked) {
        if (program) glDeleteProgram(program);
        log("host: the view compositor's program cannot be made; views are not drawn");
        _failed = true;
        return false;
    }
    _program = program;
    // `glUniform1i` acts on the current program. The 0 is the texture unit that `SavedState::save`
    // has made active.
    glUseProgram(_program);
    glUniform1i(glGetUniformLocation(_program, "u_texture"), 0);
    _colorLocation = glGetUniformLocation(_program, "u_color");
    glGenBuffers(1, &_buffer);
    _white.width = 1;
    _white.height = 1;
    // One opaque white pixel: multiplied by a quad's colour it gives a plain fill, used for
    // backgrounds and the caret.
    _white.pixels.assign(4, 255);
    _white.needsUpload = true;
    return true;
}

void ViewCompositor::upload(Texture& texture) {
    if (!texture.needsUpload) return;
    // Cleared before the size check, so a picture that is too large is logged once and not again
    // until its entry is marked anew.
    texture.needsUpload = false;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (texture.width > limit || texture.height > limit) {
        log("host: a %dx%d picture of a view is beyond the GPU's %d; it is not drawn", texture.width,
            texture.height, limit);
        texture.width = texture.height = 0;
        texture.pixels = {};
        texture.source = nullptr;
        return;
    }
    if (!texture.name) {
        glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        // GL's default filter expects mipmaps, and none are made here. OpenGL ES 2.0 also needs
        // edge clamping for sizes that are not powers of two, which texts and images may well
        // have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture.name);
    }
    // Images lend their pixels through `source`; texts and the white pixel bring their own.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.source ? texture.source->data() : texture.pixels.data());
    // The GPU has its copy.
    texture.pixels = {};
    texture.source = nullptr;
    ++_uploads;
}

void ViewCompositor::drawQuads() {
    SavedState saved;
    saved.save(_extensions);
    // The state is put back on failure too, since `save` has already switched the texture unit and
    // perhaps the vertex array.
    if (!prepareGL()) {
        saved.restore(_extensions);
        return;
    }
    glUseProgram(_program);
    glViewport(0, 0, _width, _height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The colours already carry their alpha, so the source is added whole: green 0 at alpha 0.25
    // over green 1 gives 0 + 1 * 0.75 = 0.75.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    _vertexData.clear();
    // All uploads come before the first draw, because `upload` changes the texture binding that
    // the loop below keeps track of. Each quad gives 16 floats: x, y, u and v for four corners.
    for (Quad& quad : _quads) {
        upload(*quad.texture);
        _vertexData.insert(_vertexData.end(), quad.vertices, quad.vertices + 16);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexData.size() * sizeof(float)),
                 _vertexData.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    // A vertex takes 16 bytes, and its texture coordinates start 8 bytes in, after the two
    // position floats.
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    GLuint bound = 0;
    // The quads keep the order of the walk and are not sorted by texture, as later ones must cover
    // earlier ones.
    for (std::size_t i = 0; i < _quads.size(); ++i) {
        const Quad& quad = _quads[i];
        // No name means there is no picture to draw, as for a new texture that `upload` refused
        // for its size.
        if (!quad.texture->name) continue;
        // `bound` starts at 0 and nameless textures are skipped, so the first quad drawn does bind
        // its texture.
        if (quad.texture->name != bound) {
            bound = quad.texture->name;
            glBindTexture(GL_TEXTURE_2D, bound);
        }
        glUniform4fv(_colorLocation, 1, quad.color);
        // The vertices stay in step with the quads even when some are skipped: quad 3 starts at
        // vertex 12.
        glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(i * 4), 4);
    }
    saved.restore(_extensions);
}

// Images and texts are dropped by different rules. An image's texture stays while the image
// exists, shown or not. A text's texture goes as soon as a frame does not ask for it, so a view
// that leaves the frame has its text drawn anew on return.
void ViewCompositor::forgetUnused() {
    for (auto it = _images.begin(); it != _images.end();) {
        if (it->second.image.expired()) {
            if (it->second.texture.name) glDeleteTextures(1, &it->second.texture.name);
            it = _images.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (!it->second.used) {
            if (it->second.texture.name) glDeleteTextures(1, &it->second.texture.name);
            it = _texts.erase(it);
        } else {
            // Reset for the next frame, in which `textTexture` has to mark the entry again.
            it->second.used = false;
            ++it;
        }
    }
}

// Frees the GL objects and returns to the state before first use. With the names back at 0, the
// next `drawOver` builds everything again.
void ViewCompositor::releaseGL() {
    for (auto& entry : _images) {
        if (entry.second.texture.name) glDeleteTextures(1, &entry.second.texture.name);
    }
    _images.clear();
    for (auto& entry : _texts) {
        if (entry.second.texture.name) glDeleteTextures(1, &entry.second.texture.name);
    }
    _texts.clear();
    if (_white.name) glDeleteTextures(1, &_white.name);
    // Forgets the deleted name; `prepareGL` fills the pixel in again.
    _white = Texture();
    if (_buffer) glDeleteBuffers(1, &_buffer);
    _buffer = 0;
    if (_program) glDeleteProgram(_program);
    _program = 0;
    // Gives the shaders another try, for instance in a new context.
    _failed = false;
}

}  // namespace host
