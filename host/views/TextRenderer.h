#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"
#include "host/views/Color.h"
#include "host/views/Font.h"
#include "host/views/FontFaces.h"
#include "host/views/Geometry.h"
#include "host/views/GlyphImages.h"
#include "host/views/Label.h"
#include "host/views/TextLayout.h"

namespace host {

// The platform's string drawing, one for everything that draws system-font text: the views (labels,
// buttons, text fields and views, alerts) and the engine's system-font labels. Measures, lays out (see
// TextLayout) and draws text into premultiplied RGBA pixels, with an optional stroke. A tab reaches the
// next stop of the default paragraph style, one every 28 points from the line's start. A picture takes
// in the ink that reaches past the advances or the lines, by up to a line's height on each side.
// Any thread; one at a time. Its fonts start on first use (see prepareInBackground).
class TextRenderer {
public:
    enum class VerticalPlacement { Top, Center, Bottom };

    struct Style {
        Font font;
        Color color;
        TextAlignment alignment = TextAlignment::Natural;
        VerticalPlacement vertical = VerticalPlacement::Center;
        // Whether lines wrap at the box's width; a line that does not wrap is cut at the box's edge.
        bool wraps = false;
        // Whether cut text ends in an ellipsis, as a label's does in tail-truncation mode: the box then
        // shows the lines that fit in it whole (at least one), and a line cut at the box's edge, or the
        // last one when text is left over, ends in "…".
        bool truncatesTail = false;
        // The most lines shown, as a label's number of lines; 0: as many as the box holds.
        std::size_t maxLines = 0;

        bool operator==(const Style& other) const {
            return font == other.font && color == other.color && alignment == other.alignment &&
                   vertical == other.vertical && wraps == other.wraps &&
                   truncatesTail == other.truncatesTail && maxLines == other.maxLines;
        }
    };

    // Where a caret after the text's last character goes, in pixels from the box's top left corner, and
    // where one before its first character goes (`start`, on the first line).
    struct Caret {
        double x = 0;
        double top = 0;
        double height = 0;
        double start = 0;
        double startTop = 0;
    };

    // Text drawn into a box: `width` x `height` premultiplied RGBA pixels, top row first, clear where
    // there is no ink; the box lies `boxLeft`, `boxTop` pixels into it.
    struct Picture {
        std::vector<std::uint8_t> pixels;
        int width = 0;
        int height = 0;
        int boxLeft = 0;
        int boxTop = 0;
        Caret caret;
    };

    // Where a layout is drawn: each line aligned within `width` pixels from `left` (natural alignment
    // follows the line's paragraph), the first line's top at `top`.
    struct Placement {
        double left = 0;
        double top = 0;
        double width = 0;
        TextAlignment alignment = TextAlignment::Left;
    };
    // Pixels {left, top} to {right, bottom}, right and bottom not included; empty when right <= left.
    struct Bounds {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    // A stroke drawn along the glyphs' outlines, `width` pixels wide, under their fill: what a round pen
    // that wide covers, everything within half its width of the outlines (see GlyphImages).
    struct Stroke {
        Color color;
        double width = 0;
    };

    // Sizes in pixels of text to be drawn.
    struct Sizes {
        double font = 0;
        // The box's sides; 0: no bound.
        double width = 0;
        double height = 0;
        // The stroke's width; 0 or less: none.
        double stroke = 0;
    };

    static TextRenderer& shared();
    // Whether text of `sizes` can be drawn: each is one that a canvas holds (no side of one is longer
    // than TextLayout::kMaxSide), however the stroke compares with the font. NaN and infinite sizes
    // cannot, nor a negative font size or box; a stroke of a negative width, infinite too, is none.
    // Logged when not. Each entry asks this first, before it works anything out from its sizes.
    static bool drawable(const Sizes& sizes);
    // Makes the shared renderer on a worker: starting fontconfig reads every font configuration file of
    // the machine, longer than a frame, so a program calls this at launch and the first text finds the
    // fonts ready. shared() waits for the worker if it is still at it; a quit does not.
    static void prepareInBackground();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The size in points of `text` laid out in `font` at `scale` pixels per point, within `maxWidth` points
    // when it wraps (0 or less: no bound), and of its first `maxLines` lines only (0: all); what follows
    // them is not laid out. Measured at the scale it is drawn at: its advances are whole pixels, so a
    // measure at another scale can fall short of the drawing, or wrap elsewhere. Zero for empty text, when
    // no font can be found, or for sizes that cannot be drawn at that scale.
    Size measure(const std::string& text, const Font& font, double maxWidth, bool wraps, std::size_t maxLines,
                 double scale);
    // The height in points of a line of `font` drawn at `scale` pixels per point; 0 when no font can be
    // found or its size cannot be drawn.
    double lineHeight(const Font& font, double scale);

    // The layout of `text` as draw() lays it out in a box of `width` x `height` pixels at `scale` pixels
    // per point: the lines that reach into the box (text longer than the box shows from its first line,
    // whatever the placement), and of a line that does not wrap the characters up to the box's edge.
    // Null when no font can be had, the box has no pixels or a size cannot be drawn. Asked again for the
    // same, and drawn, it is not laid out again.
    std::shared_ptr<const TextLayout> layoutInBox(const std::string& text, const Style& style, int width,
                                                  int height, double scale);
    // Draws `text` into a box of `width` x `height` pixels at `scale` pixels per point. Text that is not
    // UTF-8 is drawn up to the first bad byte. A box that cannot be drawn gives an empty picture.
    void draw(const std::string& text, const Style& style, int width, int height, double scale,
              Picture& picture);

    // The layout of `text` in `font` at `pixelSize`, wrapped at `maxWidth` pixels (0: not wrapped) and of
    // at most `maxLines` lines (0: as many as the largest picture holds), its tab stops every
    // TextLayout::kTabStopPoints pixels, as a bitmap's context without scale has them. Null when no font
    // can be had or a size cannot be drawn.
    std::shared_ptr<const TextLayout> layout(const std::string& text, const Font& font, int pixelSize,
                                             double maxWidth, std::size_t maxLines);
    // The pixels that `layout` placed so inks, with its stroke when `strokeWidth` > 0; none when the
    // stroke cannot be drawn. A glyph too large to keep is measured, not drawn, so that draw() after it
    // draws it once.
    Bounds inkBounds(const TextLayout& layout, const Placement& placement, double strokeWidth);
    // Draws `layout` placed so into `pixels` (`width` x `height` premultiplied RGBA, top row first): the
    // stroke first, when it has a width, then the fill, each over what is there. Colour glyphs are drawn
    // in their own colours at the fill's alpha, and have no stroke. Nothing when a size cannot be drawn.
    void draw(const TextLayout& layout, const Placement& placement, const Color& fill, const Stroke& stroke,
              int width, int height, std::uint8_t* pixels);

    // How many layouts have been made, for a look at how often text is laid out.
    std::size_t layoutsMade() const;
    // What the glyph images kept fill (see GlyphImages), for a look at their budget.
    std::size_t glyphBytes() const;
    // How many glyph images have been drawn, for a look at how often glyphs are drawn.
    std::size_t glyphsDrawn() const;

private:
    TextRenderer();

    // A layout kept for asking again: what it was asked for, but the line limit.
    struct Kept {
        std::string text;
        TextLayout::Request request;
        std::shared_ptr<const TextLayout> layout;
    };
    class Painter;

    std::shared_ptr<const TextLayout> keptOrMade(const std::string& text, const TextLayout::Request& request);
    // Forgets the layouts kept for asking again; the fonts and glyphs stay, as they are the machine's.
    void forgetLayouts();
    Bounds inkBoundsLocked(const TextLayout& layout, const Placement& placement, double strokeWidth,
                           const Bounds* within);

    mutable std::mutex _mutex;
    FontFaces _fonts;
    GlyphImages _images{_fonts};
    std::list<Kept> _kept;
    std::size_t _layoutsMade = 0;

    static const LaunchStepRegistration s_launchStep;
};

}  // namespace host
