#include "host/views/GlyphImages.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <functional>

namespace host {

namespace {

// The image of `bitmap`, whose top left pixel lies `left` across and `top` up from the glyph's origin,
// `scale` times its size: a scaled pixel is the mean of the bitmap's pixels it covers. Empty for a glyph
// without ink or of a kind not drawn.
GlyphImages::Image imageOf(const FT_Bitmap& bitmap, int left, int top, double scale) {
    GlyphImages::Image image;
    image.colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!image.colour && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return image;
    if (bitmap.width == 0 || bitmap.rows == 0) return image;
    image.columns = std::max(1, static_cast<int>(std::lround(bitmap.width * scale)));
    image.rows = std::max(1, static_cast<int>(std::lround(bitmap.rows * scale)));
    image.left = static_cast<int>(std::lround(left * scale));
    image.top = static_cast<int>(std::lround(top * scale));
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

const GlyphImages::Image& GlyphImages::image(FontFaces::Face& face, unsigned index, int pixelSize,
                                             double strokeRadius) {
    const long radius = std::max(0L, std::lround(strokeRadius * 64));
    const Key key{&face, index, pixelSize, radius};
    auto found = _images.find(key);
    if (found != _images.end()) {
        _kept.splice(_kept.begin(), _kept, found->second);
        return found->second->second;
    }
    if (_unkeptKey) {
        // A text's ink is looked for before it is painted, so a glyph alone is asked for twice in a row.
        if (*_unkeptKey == key) return _unkept;
        releaseUnkept();
    }
    Image made = render(face, index, pixelSize, radius);
    if (bytesOf(made) > kBudgetBytes) {
        // Kept, it would push out every other glyph and still fill more than the budget.
        _unkept = std::move(made);
        _unkeptKey = key;
        return _unkept;
    }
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
    return image.pixels.size() + sizeof(Kept::value_type) + sizeof(Kept::iterator) + sizeof(Key);
}

GlyphImages::Image GlyphImages::render(FontFaces::Face& face, unsigned index, int pixelSize,
                                       long strokeRadius) {
    if (!_fonts.sizeForDrawing(face, pixelSize)) return {};
    FT_Face ft = face.ft;
    if (strokeRadius == 0) {
        // Outline faces are drawn from their outlines, antialiased, whatever bitmaps they also carry.
        const FT_Int32 flags = face.colour ? FT_LOAD_COLOR : FT_LOAD_NO_BITMAP;
        if (FT_Load_Glyph(ft, index, flags | FT_LOAD_RENDER) != 0) return {};
        return imageOf(ft->glyph->bitmap, ft->glyph->bitmap_left, ft->glyph->bitmap_top, face.bitmapScale);
    }
    if (face.colour || FT_Load_Glyph(ft, index, FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};
    if (!_stroker && FT_Stroker_New(_fonts.library(), &_stroker) != 0) {
        _stroker = nullptr;
        return {};
    }
    FT_Stroker_Set(_stroker, strokeRadius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(ft->glyph, &glyph) != 0) return {};
    Image image;
    if (FT_Glyph_Stroke(&glyph, _stroker, 1) == 0 &&
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
        image = imageOf(bitmap->bitmap, bitmap->left, bitmap->top, 1);
    }
    FT_Done_Glyph(glyph);
    return image;
}

}  // namespace host
