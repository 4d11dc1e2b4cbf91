#include "host/views/GlyphImages.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace host {

namespace {

// An image of a bitmap `width` x `rows` whose top left pixel lies `left` across and `top` up from the
// glyph's origin, `scale` times its size, its pixels not yet drawn. Empty for a bitmap without ink.
GlyphImages::Image measured(unsigned width, unsigned rows, int left, int top, double scale, bool colour) {
    GlyphImages::Image image;
    image.colour = colour;
    if (width == 0 || rows == 0) return image;
    image.columns = std::max(1, static_cast<int>(std::lround(width * scale)));
    image.rows = std::max(1, static_cast<int>(std::lround(rows * scale)));
    image.left = static_cast<int>(std::lround(left * scale));
    image.top = static_cast<int>(std::lround(top * scale));
    return image;
}

// The image of the glyph loaded in `slot`, `scale` times its size, its pixels not yet drawn: FreeType
// works out an outline's bitmap as it loads it. Empty for a glyph without ink or of a kind not drawn.
GlyphImages::Image measured(const FT_GlyphSlot slot, double scale) {
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (slot->format == FT_GLYPH_FORMAT_BITMAP && !colour && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return {};
    return measured(bitmap.width, bitmap.rows, slot->bitmap_left, slot->bitmap_top, scale, colour);
}

// The image of `bitmap`, whose top left pixel lies `left` across and `top` up from the glyph's origin,
// `scale` times its size: a scaled pixel is the mean of the bitmap's pixels it covers. Empty for a glyph
// without ink or of a kind not drawn.
GlyphImages::Image imageOf(const FT_Bitmap& bitmap, int left, int top, double scale) {
    const bool colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!colour && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return {};
    GlyphImages::Image image = measured(bitmap.width, bitmap.rows, left, top, scale, colour);
    if (image.columns == 0) return image;
    const int channels = image.colour ? 4 : 1;
    image.pixels.resize(static_cast<std::size_t>(image.columns) * image.rows * channels);
    // The bitmap's pixels under the image's pixel `at` along one side of `size` pixels: [first, end).
    auto span = [scale](int at, unsigned size, unsigned& first, unsigned& end) {
        first = std::min(size - 1, static_cast<unsigned>(at / scale));
        end = std::clamp(static_cast<unsigned>((at + 1) / scale), first + 1, size);
    };
    std::uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.rows; ++y) {
        unsigned upper = 0, lower = 0;
        span(y, bitmap.rows, upper, lower);
        for (int x = 0; x < image.columns; ++x) {
            unsigned first = 0, end = 0;
            span(x, bitmap.width, first, end);
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (unsigned sy = upper; sy < lower; ++sy) {
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
                if (!image.colour) {
                    for (unsigned sx = first; sx < end; ++sx) sum[0] += row[sx];
                    continue;
                }
                // FreeType's colour bitmaps are BGRA.
                for (const unsigned char* p = row + first * 4; p < row + end * 4; p += 4) {
                    sum[0] += p[2];
                    sum[1] += p[1];
                    sum[2] += p[0];
                    sum[3] += p[3];
                }
            }
            const std::uint32_t covered = (lower - upper) * (end - first);
            for (int i = 0; i < channels; ++i)
                *out++ = static_cast<std::uint8_t>((sum[i] + covered / 2) / covered);
        }
    }
    return image;
}

// The image of `outline`: the pixels it reaches into, as FreeType sizes a glyph's bitmap, not yet drawn.
// Empty for an outline without ink.
GlyphImages::Image measured(const FT_Outline& outline) {
    FT_BBox reach;
    FT_Outline_Get_CBox(&outline, &reach);
    const FT_Pos left = reach.xMin & -64;
    const FT_Pos bottom = reach.yMin & -64;
    GlyphImages::Image image;
    image.columns = static_cast<int>((((reach.xMax + 63) & -64) - left) / 64);
    image.rows = static_cast<int>((((reach.yMax + 63) & -64) - bottom) / 64);
    if (image.columns <= 0 || image.rows <= 0) return {};
    image.left = static_cast<int>(left / 64);
    image.top = static_cast<int>(bottom / 64) + image.rows;
    return image;
}

// Draws `outline` antialiased into the pixels of `image`, its measure: false when it cannot be.
bool drawOutline(FT_Library library, FT_Outline& outline, GlyphImages::Image& image) {
    image.pixels.assign(static_cast<std::size_t>(image.columns) * image.rows, 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = static_cast<unsigned>(image.columns);
    bitmap.rows = static_cast<unsigned>(image.rows);
    bitmap.pitch = image.columns;
    bitmap.buffer = image.pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Translate(&outline, -static_cast<FT_Pos>(image.left) * 64,
                         -static_cast<FT_Pos>(image.top - image.rows) * 64);
    return FT_Outline_Get_Bitmap(library, &outline, &bitmap) == 0;
}

// The coverage of a pixel of the glyph grown by `radius`, whose centre lies sqrt(`squared`) from the
// centre of the nearest pixel the glyph covers, by `coverage`.
std::uint8_t grownCoverage(double squared, std::uint8_t coverage, double radius) {
    const double distance = std::sqrt(squared) + 0.5 - coverage / 255.0;
    return static_cast<std::uint8_t>(std::lround(std::clamp(radius + 0.5 - distance, 0.0, 1.0) * 255));
}

// The pixels that `fill` grown by `radius` inks, from its top left pixel: `left` across and `top` up.
// Each pixel the glyph covers inks, along its own row and column, as far as grownCoverage gives any.
GlyphImages::Box grownReach(const GlyphImages::Image& fill, double radius) {
    int reach[256] = {};
    for (int coverage = 1; coverage < 256; ++coverage) {
        int& far = reach[coverage] = static_cast<int>(radius) + 2;
        while (far > 0 && grownCoverage(static_cast<double>(far) * far, coverage, radius) == 0) --far;
    }
    int left = 0, top = 0, right = -1, bottom = -1;
    for (int y = 0; y < fill.rows; ++y) {
        const std::uint8_t* row = fill.pixels.data() + static_cast<std::size_t>(y) * fill.columns;
        for (int x = 0; x < fill.columns; ++x) {
            if (row[x] == 0) continue;
            const int far = reach[row[x]];
            if (right < left) left = x - far, top = y - far, right = x + far, bottom = y + far;
            left = std::min(left, x - far);
            right = std::max(right, x + far);
            top = std::min(top, y - far);
            bottom = std::max(bottom, y + far);
        }
    }
    if (right < left) return {};
    return {right - left + 1, bottom - top + 1, left, -top};
}

// How far the pixels of a box `columns` x `rows` lie from the glyph `fill`, whose top left pixel lies at
// (`fillX`, `fillY`) in it, a run of a row at a time: each(y, begin, end, at, down, coverage) says that
// for each pixel x of row y from `begin` to `end` the nearest pixel the glyph covers at all lies in
// column `at` (of the box), its centre sqrt((x - at)^2 + down) from the pixel's, and covers it by
// `coverage`. The glyph's edge lies about coverage - 1/2 past that centre towards the pixel (exactly so
// for an edge along a pixel's side), so the pixel lies about that distance + 1/2 - coverage from the
// glyph. Nothing when the glyph covers no pixel. Worked out a row at a time, from the lower envelope of
// a parabola for each column of the glyph: the work grows with the box's pixels and the glyph's, no
// faster.
template <typename Each>
void forEachDistance(const GlyphImages::Image& fill, int fillX, int fillY, int columns, int rows,
                     const Each& each) {
    const int width = fill.columns;
    const int height = fill.rows;
    const std::uint8_t* coverage = fill.pixels.data();
    const auto at = [width](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    // For each column of the glyph, its first and last covered rows, and the covered row nearest each row.
    std::vector<int> first(width, -1), last(width, -1), nearest(static_cast<std::size_t>(width) * height, -1);
    std::vector<int> inked;
    for (int x = 0; x < width; ++x) {
        for (int y = 0, above = -1; y < height; ++y) {
            if (coverage[at(x, y)]) {
                above = last[x] = y;
                if (first[x] < 0) first[x] = y;
            }
            nearest[at(x, y)] = above;
        }
        for (int y = height - 1, below = -1; y >= 0; --y) {
            if (coverage[at(x, y)]) below = y;
            int& near = nearest[at(x, y)];
            if (below >= 0 && (near < 0 || below - y < y - near)) near = below;
        }
        if (first[x] >= 0) inked.push_back(x);
    }
    if (inked.empty()) return;
    // Along a row of the box: the squared distance down to the nearest covered pixel of each inked
    // column and that pixel's row, and the columns whose parabolas make the lower envelope, each from
    // where it starts.
    std::vector<double> down(width);
    std::vector<int> site(width);
    std::vector<int> envelope(inked.size());
    std::vector<double> from(inked.size() + 1);
    const double infinity = std::numeric_limits<double>::infinity();
    for (int y = 0; y < rows; ++y) {
        const int row = y - fillY;
        for (const int x : inked) {
            site[x] = row < 0 ? first[x] : row >= height ? last[x] : nearest[at(x, row)];
            down[x] = static_cast<double>(row - site[x]) * (row - site[x]);
        }
        std::size_t k = 0;
        envelope[0] = inked[0];
        from[0] = -infinity;
        from[1] = infinity;
        for (std::size_t n = 1; n < inked.size(); ++n) {
            const int q = inked[n];
            const auto meet = [&](int p) {
                return (down[q] + static_cast<double>(q) * q - down[p] - static_cast<double>(p) * p) /
                       (2.0 * (q - p));
            };
            double start = meet(envelope[k]);
            while (start <= from[k]) start = meet(envelope[--k]);
            envelope[++k] = q;
            from[k] = start;
            from[k + 1] = infinity;
        }
        for (std::size_t segment = 0, x = 0; segment <= k && x < static_cast<std::size_t>(columns);
             ++segment) {
            // The pixels up to where the next column's parabola is the lower.
            const double next =
                std::floor(std::min(from[segment + 1] + fillX, static_cast<double>(columns))) + 1;
            const auto end = static_cast<std::size_t>(
                std::clamp(next, static_cast<double>(x), static_cast<double>(columns)));
            const int column = envelope[segment];
            if (end > x)
                each(y, static_cast<int>(x), static_cast<int>(end), column + fillX, down[column],
                     coverage[at(column, site[column])]);
            x = end;
        }
    }
}

}  // namespace

std::size_t GlyphImages::KeyHash::operator()(const Key& key) const {
    std::size_t hash = std::hash<const void*>()(key.face);
    for (const long part : {static_cast<long>(key.index), static_cast<long>(key.pixelSize), key.strokeRadius})
        hash = hash * 1000003u ^ std::hash<long>()(part);
    return hash;
}

GlyphImages::~GlyphImages() {
    if (_stroker) FT_Stroker_Done(_stroker);
}

GlyphImages::Key GlyphImages::keyOf(const FontFaces::Face& face, unsigned index, int pixelSize,
                                    double strokeRadius) {
    return {&face, index, pixelSize, std::max(0L, std::lround(strokeRadius * 64))};
}

const GlyphImages::Image& GlyphImages::image(FontFaces::Face& face, unsigned index, int pixelSize,
                                             double strokeRadius) {
    const Key key = keyOf(face, index, pixelSize, strokeRadius);
    auto found = _images.find(key);
    if (found != _images.end()) {
        _kept.splice(_kept.begin(), _kept, found->second);
        return found->second->second;
    }
    if (_unkeptKey) {
        // A text may show the same glyph again next.
        if (*_unkeptKey == key) return _unkept;
        releaseUnkept();
    }
    Image made = render(face, index, pixelSize, key.strokeRadius, false);
    if (bytesOf(made) > kBudgetBytes) {
        // Kept, it would push out every other glyph and still fill more than the budget.
        _unkept = std::move(made);
        _unkeptKey = key;
        return _unkept;
    }
    return keep(key, std::move(made));
}

GlyphImages::Box GlyphImages::box(FontFaces::Face& face, unsigned index, int pixelSize, double strokeRadius) {
    const Key key = keyOf(face, index, pixelSize, strokeRadius);
    auto found = _images.find(key);
    if (found != _images.end()) {
        _kept.splice(_kept.begin(), _kept, found->second);
        return found->second->second;
    }
    if (_unkeptKey && *_unkeptKey == key) return _unkept;
    Image made = render(face, index, pixelSize, key.strokeRadius, true);
    if (made.pixels.empty()) return made;
    return keep(key, std::move(made));
}

const GlyphImages::Image& GlyphImages::keep(const Key& key, Image made) {
    _kept.emplace_front(key, std::move(made));
    _images.emplace(key, _kept.begin());
    _bytes += bytesOf(_kept.front().second);
    while (_bytes > kBudgetBytes && _kept.size() > 1) {
        _bytes -= bytesOf(_kept.back().second);
        _images.erase(_kept.back().first);
        _kept.pop_back();
    }
    return _kept.front().second;
}

void GlyphImages::releaseUnkept() {
    _unkept = Image();
    _unkeptKey.reset();
}

std::size_t GlyphImages::bytesOf(const Image& image) {
    return static_cast<std::size_t>(image.columns) * image.rows * (image.colour ? 4 : 1) +
           sizeof(Kept::value_type) + sizeof(Kept::iterator) + sizeof(Key);
}

GlyphImages::Image GlyphImages::render(FontFaces::Face& face, unsigned index, int pixelSize,
                                       long strokeRadius, bool keptOnly) {
    if (!_fonts.sizeForDrawing(face, pixelSize)) return {};
    if (strokeRadius > 0) {
        if (face.colour) return {};
        return strokeRadius * 2 > 64L * pixelSize ? grown(face, index, pixelSize, strokeRadius, keptOnly)
                                                  : stroked(face, index, pixelSize, strokeRadius, keptOnly);
    }
    // Outline faces are drawn from their outlines, antialiased, whatever bitmaps they also carry.
    FT_Face ft = face.ft;
    if (FT_Load_Glyph(ft, index, face.colour ? FT_LOAD_COLOR : FT_LOAD_NO_BITMAP) != 0) return {};
    const FT_GlyphSlot slot = ft->glyph;
    Image image = measured(slot, face.bitmapScale);
    if (image.columns == 0 || (keptOnly && bytesOf(image) > kBudgetBytes)) return image;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return {};
    ++_drawn;
    return imageOf(slot->bitmap, slot->bitmap_left, slot->bitmap_top, face.bitmapScale);
}

GlyphImages::Image GlyphImages::stroked(FontFaces::Face& face, unsigned index, int pixelSize,
                                        long strokeRadius, bool keptOnly) {
    FT_Face ft = face.ft;
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_BITMAP) != 0 || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};
    if (!_stroker && FT_Stroker_New(_fonts.library(), &_stroker) != 0) {
        _stroker = nullptr;
        return {};
    }
    FT_Stroker_Set(_stroker, strokeRadius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(ft->glyph, &glyph) != 0) return {};
    Image image;
    if (FT_Glyph_Stroke(&glyph, _stroker, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        image = measured(outline);
        const bool draws = image.columns > 0 && !(keptOnly && bytesOf(image) > kBudgetBytes);
        if (draws && !drawOutline(_fonts.library(), outline, image)) image = Image();
    }
    FT_Done_Glyph(glyph);
    if (image.pixels.empty()) return image;
    ++_drawn;
    // Where the stroke's inner border turns inside out across a small letter or its counter, it cancels
    // the rest: what that leaves clear well within the pen's reach, where the glyph does not cover the
    // whole pixel, is filled.
    const double radius = strokeRadius / 64.0;
    const double deep = radius - 1.5;
    if (deep <= 0) return image;
    const Image& fill = this->image(face, index, pixelSize, 0);
    if (fill.pixels.empty()) return image;
    const int fillX = fill.left - image.left;
    const int fillY = image.top - fill.top;
    const double within = (radius - 1) * (radius - 1);
    forEachDistance(fill, fillX, fillY, image.columns, image.rows,
                    [&](int y, int begin, int end, int at, double down, std::uint8_t coverage) {
                        std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.columns;
                        const int fy = y - fillY;
                        const std::uint8_t* glyph =
                            fy >= 0 && fy < fill.rows
                                ? fill.pixels.data() + static_cast<std::size_t>(fy) * fill.columns
                                : nullptr;
                        for (int x = begin; x < end; ++x) {
                            const double squared = static_cast<double>(x - at) * (x - at) + down;
                            if (row[x] == 255 || squared > within) continue;
                            const int fx = x - fillX;
                            if (glyph && fx >= 0 && fx < fill.columns && glyph[fx] == 255) continue;
                            if (std::sqrt(squared) + 0.5 - coverage / 255.0 <= deep) row[x] = 255;
                        }
                    });
    return image;
}

GlyphImages::Image GlyphImages::grown(FontFaces::Face& face, unsigned index, int pixelSize, long strokeRadius,
                                      bool keptOnly) {
    // The glyph grown by the radius: every pixel within it of the glyph's edge, antialiased.
    const Box glyph = box(face, index, pixelSize, 0);
    if (glyph.columns == 0) return {};
    const double radius = strokeRadius / 64.0;
    // How far past the glyph's pixels it reaches: from the pixels themselves when they are at hand (a
    // glyph too large to keep is not drawn only to be measured), else as far as it can.
    const auto kept = _images.find(keyOf(face, index, pixelSize, 0));
    const Image* fill = kept != _images.end() ? &kept->second->second : nullptr;
    if (!keptOnly) fill = &this->image(face, index, pixelSize, 0);
    if (fill && (fill->pixels.empty() || fill->colour)) return {};
    const int most = static_cast<int>((strokeRadius + 63) / 64);
    Box reach{glyph.columns + 2 * most, glyph.rows + 2 * most, -most, most};
    if (fill) reach = grownReach(*fill, radius);
    if (reach.columns == 0) return {};
    Image image;
    image.columns = reach.columns;
    image.rows = reach.rows;
    image.left = glyph.left + reach.left;
    image.top = glyph.top + reach.top;
    // Its ink is known without it: drawn for the ink alone, it would be drawn again to be painted.
    if (keptOnly) return image;
    image.pixels.assign(static_cast<std::size_t>(image.columns) * image.rows, 0);
    ++_drawn;
    const double full = radius > 1 ? (radius - 1) * (radius - 1) : -1;
    const double clear = (radius + 1) * (radius + 1);
    forEachDistance(
        *fill, -reach.left, reach.top, image.columns, image.rows,
        [&](int y, int begin, int end, int at, double down, std::uint8_t coverage) {
            std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.columns;
            const auto squared = [&](int x) { return static_cast<double>(x - at) * (x - at) + down; };
            // Whole within the radius around `at`, clear past it with a pixel to spare, and antialiased
            // between.
            int inner = begin, outer = end;
            if (full >= down) {
                const double half = std::sqrt(full - down);
                inner = static_cast<int>(std::clamp(std::ceil(at - half), double(begin), double(end)));
                outer = static_cast<int>(std::clamp(std::floor(at + half) + 1, double(inner), double(end)));
                while (inner < outer && squared(inner) > full) ++inner;
                while (outer > inner && squared(outer - 1) > full) --outer;
                std::fill(row + inner, row + outer, 255);
            } else {
                inner = outer = std::clamp(at, begin, end);
            }
            if (clear <= down) return;
            const double half = std::sqrt(clear - down);
            const int first = static_cast<int>(std::clamp(std::floor(at - half), double(begin), double(end)));
            const int last =
                static_cast<int>(std::clamp(std::ceil(at + half) + 1, double(begin), double(end)));
            for (int x = first; x < inner; ++x) row[x] = grownCoverage(squared(x), coverage, radius);
            for (int x = outer; x < last; ++x) row[x] = grownCoverage(squared(x), coverage, radius);
        });
    return image;
}

}  // namespace host
