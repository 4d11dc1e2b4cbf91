#include "host/views/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "host/app/Log.h"

namespace host {

namespace {

// The shared renderer once made: going back to launch makes none.
std::atomic<TextRenderer*> s_made{nullptr};
// Layouts kept for asking again: a frame's views and an alert's.
constexpr std::size_t kKeptLayouts = 8;
// Glyphs whose origin lies farther than this many times the font's size from a picture, and their stroke's
// radius, add nothing to it: not even a pile of marks reaches that far.
constexpr double kGlyphReach = 4;

// A colour premultiplied, 0 to 255 a channel.
struct Paint {
    std::uint32_t channels[4] = {0, 0, 0, 0};

    explicit Paint(const Color& color) {
        const double alpha = std::clamp(color.alpha, 0.0, 1.0);
        const double straight[4] = {color.red, color.green, color.blue, 1};
        for (int i = 0; i < 4; ++i)
            channels[i] =
                static_cast<std::uint32_t>(std::lround(std::clamp(straight[i], 0.0, 1.0) * alpha * 255));
    }
};

// x / 255, rounded, for x up to 255 * 255.
inline std::uint32_t divide255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Draws `image` with its origin at (`x`, `baseline`): coverage in the paint's colour, a colour glyph in
// its own colours at the paint's alpha, each over what is drawn there.
void composite(const GlyphImages::Image& image, int x, int baseline, const Paint& paint, int width,
               int height, std::uint8_t* pixels) {
    const int left = x + image.left;
    const int upper = baseline - image.top;
    const int channels = image.colour ? 4 : 1;
    const int firstRow = std::max(0, -upper);
    const int endRow = std::min(image.rows, height - upper);
    const int firstColumn = std::max(0, -left);
    const int endColumn = std::min(image.columns, width - left);
    // An opaque paint hides what is under the pixels it covers whole: most of a wide stroke's.
    const bool opaque = !image.colour && paint.channels[3] == 255;
    std::uint8_t solid[4];
    for (int i = 0; i < 4; ++i) solid[i] = static_cast<std::uint8_t>(paint.channels[i]);
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in =
            image.pixels.data() + (static_cast<std::size_t>(y) * image.columns + firstColumn) * channels;
        std::uint8_t* out = pixels + ((static_cast<std::size_t>(upper + y)) * width + left + firstColumn) * 4;
        for (int column = firstColumn; column < endColumn; ++column, in += channels, out += 4) {
            if (opaque && in[0] == 255) {
                // The run of such pixels from here, painted at once.
                int run = 1;
                while (column + run < endColumn && in[run] == 255) ++run;
                for (int i = 0; i < run; ++i) std::memcpy(out + 4 * i, solid, 4);
                column += run - 1;
                in += run - 1;
                out += 4 * (run - 1);
                continue;
            }
            std::uint32_t source[4];
            if (image.colour) {
                for (int i = 0; i < 4; ++i) source[i] = divide255(in[i] * paint.channels[3]);
            } else {
                if (in[0] == 0) continue;
                for (int i = 0; i < 4; ++i) source[i] = divide255(paint.channels[i] * in[0]);
            }
            if (source[3] == 0) continue;
            const std::uint32_t keep = 255 - source[3];
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<std::uint8_t>(source[i] + divide255(out[i] * keep));
        }
    }
}

// Where `line` starts within the placement's width.
double lineStart(const TextLayout::Line& line, const TextRenderer::Placement& placement) {
    TextAlignment alignment = placement.alignment;
    if (alignment == TextAlignment::Natural || alignment == TextAlignment::Justified)
        alignment = line.rightToLeft ? TextAlignment::Right : TextAlignment::Left;
    double start = 0;
    if (alignment == TextAlignment::Center) start = std::floor((placement.width - line.width) / 2);
    if (alignment == TextAlignment::Right) start = placement.width - line.width;
    return placement.left + start;
}

// A side of a box, where 0 or less is no bound; NaN stays, to be refused.
double boxSide(double side) {
    return side <= 0 ? 0 : side;
}

bool sameButLines(const TextLayout::Request& a, const TextLayout::Request& b) {
    return a.font == b.font && a.pixelSize == b.pixelSize && a.maxWidth == b.maxWidth && a.wraps == b.wraps &&
           a.truncatesTail == b.truncatesTail && a.tabInterval == b.tabInterval;
}

// A glyph image too large to keep lives as long as the drawing that asked for it.
class UnkeptReleased {
public:
    explicit UnkeptReleased(GlyphImages& images) : _images(images) {}
    ~UnkeptReleased() { _images.releaseUnkept(); }
    UnkeptReleased(const UnkeptReleased&) = delete;
    UnkeptReleased& operator=(const UnkeptReleased&) = delete;

private:
    GlyphImages& _images;
};

}  // namespace

// Goes over the glyphs of a layout placed so, each where it is drawn, leaving out those that cannot
// reach `within` (when given).
class TextRenderer::Painter {
public:
    Painter(GlyphImages& images, const TextLayout& layout, const Placement& placement, double strokeRadius,
            const Bounds* within)
        : _images(images),
          _layout(layout),
          _placement(placement),
          _strokeRadius(strokeRadius),
          _within(within) {}

    // Each glyph's image, with where its origin is drawn.
    template <typename Each>
    void forEach(const Each& each) {
        forEachPlace([&](const TextLayout::Glyph& glyph, int x, int baseline) {
            const GlyphImages::Image& image =
                _images.image(*glyph.face, glyph.index, _layout.pixelSize(), _strokeRadius);
            if (!image.pixels.empty()) each(image, x, baseline);
        });
    }
    // Where each glyph's image lies, without drawing an image too large to keep.
    template <typename Each>
    void forEachBox(const Each& each) {
        forEachPlace([&](const TextLayout::Glyph& glyph, int x, int baseline) {
            const GlyphImages::Box box =
                _images.box(*glyph.face, glyph.index, _layout.pixelSize(), _strokeRadius);
            if (box.columns > 0) each(box, x, baseline);
        });
    }

private:
    template <typename Each>
    void forEachPlace(const Each& each) {
        const auto& lines = _layout.lines();
        const auto& glyphs = _layout.glyphs();
        const double reach = kGlyphReach * _layout.pixelSize() + _strokeRadius;
        for (std::size_t row = 0; row < lines.size(); ++row) {
            const TextLayout::Line& line = lines[row];
            const double baseline = _placement.top + row * _layout.lineHeight() + _layout.ascender();
            if (_within && (baseline < _within->top - reach || baseline > _within->bottom + reach)) continue;
            const double start = lineStart(line, _placement);
            for (std::size_t g = line.begin; g < line.end; ++g) {
                const TextLayout::Glyph& glyph = glyphs[g];
                const double x = start + glyph.x;
                if (_within && (x < _within->left - reach || x > _within->right + reach)) continue;
                each(glyph, static_cast<int>(std::lround(x)),
                     static_cast<int>(std::lround(baseline - glyph.y)));
            }
        }
    }

    GlyphImages& _images;
    const TextLayout& _layout;
    const Placement& _placement;
    const double _strokeRadius;
    const Bounds* _within;
};

bool TextRenderer::drawable(const Sizes& sizes) {
    // A stroke of a negative width is none, however wide.
    const double stroke = sizes.stroke < 0 ? 0 : sizes.stroke;
    const std::pair<const char*, double> each[] = {{"font size", sizes.font},
                                                   {"box width", sizes.width},
                                                   {"box height", sizes.height},
                                                   {"stroke", stroke}};
    for (const auto& [what, pixels] : each) {
        if (!(pixels >= 0 && pixels <= TextLayout::kMaxSide)) {
            log("host: no text is drawn with a %s of %g pixels", what, pixels);
            return false;
        }
    }
    return true;
}

TextRenderer& TextRenderer::shared() {
    static TextRenderer renderer;
    return renderer;
}

const LaunchStepRegistration TextRenderer::s_launchStep(LaunchStep::TEXT_LAYOUTS, [] {
    if (TextRenderer* made = s_made.load()) made->forgetLayouts();
});

void TextRenderer::forgetLayouts() {
    std::lock_guard<std::mutex> lock(_mutex);
    _kept.clear();
}

void TextRenderer::prepareInBackground() {
    log("host: preparing the fonts on a worker");
    // Left to run, not waited for: on a busy machine fontconfig's reading takes seconds, and a quit must
    // not wait for it. The worker touches nothing but the renderer it makes, which outlives it.
    try {
        std::thread([] { shared(); }).detach();
    } catch (const std::system_error& error) {
        log("host: cannot start the fonts' worker (%s); the first text starts them", error.what());
    }
}

TextRenderer::TextRenderer() {
    s_made = this;
}

std::shared_ptr<const TextLayout> TextRenderer::keptOrMade(const std::string& text,
                                                           const TextLayout::Request& request) {
    for (auto kept = _kept.begin(); kept != _kept.end(); ++kept) {
        if (!sameButLines(kept->request, request) || kept->text != text) continue;
        // A layout that holds all its text is the same under any limit it fits in.
        const TextLayout& layout = *kept->layout;
        const bool same =
            kept->request.maxLines == request.maxLines ||
            (layout.complete() && (request.maxLines == 0 || layout.lines().size() <= request.maxLines));
        if (!same) continue;
        _kept.splice(_kept.begin(), _kept, kept);
        return _kept.front().layout;
    }
    std::shared_ptr<const TextLayout> layout = TextLayout::make(_fonts, text, request);
    ++_layoutsMade;
    if (!layout) return nullptr;
    _kept.push_front({text, request, layout});
    if (_kept.size() > kKeptLayouts) _kept.pop_back();
    return layout;
}

Size TextRenderer::measure(const std::string& text, const Font& font, double maxWidth, bool wraps,
                           std::size_t maxLines, double scale) {
    if (text.empty() || !(scale > 0)) return {0, 0};
    // The sizes of the canvas it is measured on.
    if (!drawable({font.pointSize * scale, wraps ? boxSide(maxWidth) * scale : 0})) return {0, 0};
    std::lock_guard<std::mutex> lock(_mutex);
    TextLayout::Request request;
    request.font = font;
    request.pixelSize = static_cast<int>(std::lround(font.pointSize * scale));
    // A line that does not wrap is measured whole.
    request.wraps = wraps && maxWidth > 0;
    request.maxWidth = request.wraps ? maxWidth * scale : 0;
    request.maxLines = maxLines;
    request.tabInterval = TextLayout::kTabStopPoints * scale;
    const std::shared_ptr<const TextLayout> layout = keptOrMade(text, request);
    if (!layout) return {0, 0};
    return {std::ceil(layout->width() / scale), std::ceil(layout->height() / scale)};
}

double TextRenderer::lineHeight(const Font& font, double scale) {
    if (!drawable({font.pointSize * scale})) return 0;
    std::lock_guard<std::mutex> lock(_mutex);
    double ascender = 0, line = 0;
    const int pixelSize = static_cast<int>(std::lround(font.pointSize * scale));
    return TextLayout::lineMetrics(_fonts, font, pixelSize, ascender, line) ? line / scale : 0;
}

std::shared_ptr<const TextLayout> TextRenderer::layoutInBox(const std::string& text, const Style& style,
                                                            int width, int height, double scale) {
    if (width <= 0 || height <= 0) return nullptr;
    if (!drawable({style.font.pointSize * scale, static_cast<double>(width), static_cast<double>(height)}))
        return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    TextLayout::Request request;
    request.font = style.font;
    request.pixelSize = static_cast<int>(std::lround(style.font.pointSize * scale));
    request.maxWidth = width;
    request.wraps = style.wraps;
    request.truncatesTail = style.truncatesTail;
    request.tabInterval = TextLayout::kTabStopPoints * scale;
    // The lines that reach into the box; when the tail is truncated, those that fit in it whole (a line
    // that reaches past it by less than half a pixel fits), at least one.
    double ascender = 0, line = 0;
    if (!TextLayout::lineMetrics(_fonts, style.font, request.pixelSize, ascender, line)) return nullptr;
    const auto reaching = static_cast<std::size_t>(
        style.truncatesTail ? std::max(1.0, std::floor((height + 0.5) / line)) : std::ceil(height / line));
    request.maxLines = style.maxLines == 0 ? reaching : std::min(style.maxLines, reaching);
    return keptOrMade(text, request);
}

void TextRenderer::draw(const std::string& text, const Style& style, int width, int height, double scale,
                        Picture& picture) {
    picture.boxLeft = 0;
    picture.boxTop = 0;
    picture.caret = {};
    if (!drawable({0, static_cast<double>(width), static_cast<double>(height)})) {
        picture.width = 0;
        picture.height = 0;
        picture.pixels.clear();
        return;
    }
    picture.width = width;
    picture.height = height;
    // A box without pixels shows nothing, so nothing is laid out.
    const std::shared_ptr<const TextLayout> layout = layoutInBox(text, style, width, height, scale);
    if (!layout) {
        picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0);
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    const UnkeptReleased released(_images);

    // Lines that fit are placed in the box; text longer than the box shows from its first line down, as
    // far as the box reaches.
    const double line = layout->lineHeight();
    const double total = layout->height();
    const bool fits = layout->complete() || total <= height;
    Placement placement{0, 0, static_cast<double>(width), style.alignment};
    if (fits && style.vertical == VerticalPlacement::Center) placement.top = std::floor((height - total) / 2);
    if (fits && style.vertical == VerticalPlacement::Bottom) placement.top = height - total;

    // The box, and the ink that reaches out of it by up to a line's height.
    const int margin = static_cast<int>(std::ceil(line));
    const Bounds within{-margin, -margin, width + margin, height + margin};
    const Bounds ink = inkBoundsLocked(*layout, placement, 0, &within);
    const bool inks = ink.right > ink.left;
    const int left = inks ? std::min(0, ink.left) : 0;
    const int top = inks ? std::min(0, ink.top) : 0;
    picture.width = (inks ? std::max(width, ink.right) : width) - left;
    picture.height = (inks ? std::max(height, ink.bottom) : height) - top;
    picture.boxLeft = -left;
    picture.boxTop = -top;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0);

    Placement shifted = placement;
    shifted.left += picture.boxLeft;
    shifted.top += picture.boxTop;
    const Paint fill(style.color);
    Painter(_images, *layout, shifted, 0, nullptr)
        .forEach([&](const GlyphImages::Image& image, int x, int y) {
            composite(image, x, y, fill, picture.width, picture.height, picture.pixels.data());
        });

    const auto& lines = layout->lines();
    const TextLayout::Line& first = lines.front();
    const TextLayout::Line& last = lines.back();
    const double lastStart = lineStart(last, placement);
    const double firstStart = lineStart(first, placement);
    picture.caret.x = last.rightToLeft ? lastStart : lastStart + last.width;
    picture.caret.top = placement.top + (lines.size() - 1) * line;
    picture.caret.height = line;
    picture.caret.start = first.rightToLeft ? firstStart + first.width : firstStart;
    picture.caret.startTop = placement.top;
}

std::shared_ptr<const TextLayout> TextRenderer::layout(const std::string& text, const Font& font,
                                                       int pixelSize, double maxWidth, std::size_t maxLines) {
    if (!drawable({static_cast<double>(pixelSize), boxSide(maxWidth)})) return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    TextLayout::Request request;
    request.font = font;
    request.pixelSize = pixelSize;
    request.maxWidth = std::max(maxWidth, 0.0);
    request.wraps = maxWidth > 0;
    request.maxLines = maxLines;
    // A bitmap's context has no scale: its tab stops fall a point's worth of its pixels apart each.
    request.tabInterval = TextLayout::kTabStopPoints;
    return keptOrMade(text, request);
}

TextRenderer::Bounds TextRenderer::inkBounds(const TextLayout& layout, const Placement& placement,
                                             double strokeWidth) {
    if (!drawable({static_cast<double>(layout.pixelSize()), 0, 0, strokeWidth})) return {};
    std::lock_guard<std::mutex> lock(_mutex);
    return inkBoundsLocked(layout, placement, strokeWidth, nullptr);
}

TextRenderer::Bounds TextRenderer::inkBoundsLocked(const TextLayout& layout, const Placement& placement,
                                                   double strokeWidth, const Bounds* within) {
    Bounds ink{0, 0, 0, 0};
    bool any = false;
    auto add = [&](const GlyphImages::Box& glyph, int x, int baseline) {
        Bounds box{x + glyph.left, baseline - glyph.top, x + glyph.left + glyph.columns,
                   baseline - glyph.top + glyph.rows};
        if (within) {
            box = {std::max(box.left, within->left), std::max(box.top, within->top),
                   std::min(box.right, within->right), std::min(box.bottom, within->bottom)};
            if (box.right <= box.left || box.bottom <= box.top) return;
        }
        ink = any ? Bounds{std::min(ink.left, box.left), std::min(ink.top, box.top),
                           std::max(ink.right, box.right), std::max(ink.bottom, box.bottom)}
                  : box;
        any = true;
    };
    Painter(_images, layout, placement, 0, within).forEachBox(add);
    if (strokeWidth > 0) Painter(_images, layout, placement, strokeWidth / 2, within).forEachBox(add);
    return ink;
}

void TextRenderer::draw(const TextLayout& layout, const Placement& placement, const Color& fill,
                        const Stroke& stroke, int width, int height, std::uint8_t* pixels) {
    if (!drawable({static_cast<double>(layout.pixelSize()), static_cast<double>(width),
                   static_cast<double>(height), stroke.width}))
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    const UnkeptReleased released(_images);
    const Bounds canvas{0, 0, width, height};
    auto paintGlyphs = [&](const Color& color, double strokeRadius) {
        const Paint paint(color);
        Painter(_images, layout, placement, strokeRadius, &canvas)
            .forEach([&](const GlyphImages::Image& image, int x, int y) {
                composite(image, x, y, paint, width, height, pixels);
            });
    };
    // The stroke under the fill.
    if (stroke.width > 0) paintGlyphs(stroke.color, stroke.width / 2);
    paintGlyphs(fill, 0);
}

std::size_t TextRenderer::layoutsMade() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _layoutsMade;
}

std::size_t TextRenderer::glyphBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _images.bytes();
}

std::size_t TextRenderer::glyphsDrawn() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _images.drawn();
}

}  // namespace host
