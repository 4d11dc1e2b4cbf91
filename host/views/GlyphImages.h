#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/views/FontFaces.h"

typedef struct FT_StrokerRec_* FT_Stroker;

namespace host {

// Glyphs as they are drawn, each rendered once however often texts show it, and kept across texts until
// they fill their budget: coverage (a byte a pixel) or, of a colour glyph (an emoji), premultiplied RGBA
// scaled from its face's nearest size. Not thread-safe: the text renderer holds a lock around it.
class GlyphImages {
public:
    struct Image {
        std::vector<std::uint8_t> pixels;
        int columns = 0;
        int rows = 0;
        // Where the pixels lie from the glyph's origin: `top` rows up from the baseline.
        int left = 0;
        int top = 0;
        bool colour = false;
    };

    explicit GlyphImages(FontFaces& fonts) : _fonts(fonts) {}
    ~GlyphImages();
    GlyphImages(const GlyphImages&) = delete;
    GlyphImages& operator=(const GlyphImages&) = delete;

    // Glyph `index` of `face` at `pixelSize`, or, when `strokeRadius` > 0, the stroke that far around its
    // outline (a glyph without an outline has none). Empty when it cannot be drawn. Stays valid until
    // the next trim().
    const Image& image(FontFaces::Face& face, unsigned index, int pixelSize, double strokeRadius);
    // Forgets every image once they fill more than their budget; called between drawings.
    void trim();

private:
    struct Key {
        const FontFaces::Face* face;
        unsigned index;
        int pixelSize;
        long strokeRadius;  // 26.6 pixels
        bool operator==(const Key& other) const {
            return face == other.face && index == other.index && pixelSize == other.pixelSize &&
                   strokeRadius == other.strokeRadius;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    Image render(FontFaces::Face& face, unsigned index, int pixelSize, long strokeRadius);

    FontFaces& _fonts;
    std::unordered_map<Key, Image, KeyHash> _images;
    std::size_t _bytes = 0;
    FT_Stroker _stroker = nullptr;
};

}  // namespace host
