#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/views/FontFaces.h"

typedef struct FT_StrokerRec_* FT_Stroker;

namespace host {

// Glyphs as they are drawn, each rendered once however often texts show it, and kept across texts within
// their budget: coverage (a byte a pixel) or, of a colour glyph (an emoji), premultiplied RGBA scaled
// from its face's nearest size. A glyph that would fill the budget past its bound pushes out the glyphs
// drawn least lately, so a text of more glyphs than the budget holds keeps to it while it is drawn, and
// a text drawn again finds the glyphs it drew. A glyph larger than the whole budget (an emoji thousands
// of pixels high) is drawn without being kept, and pushes out nothing; where its ink lies is known
// without drawing it, so a text drawn where its ink is draws it once.
//
// A stroke covers what a round pen as wide as it covers drawn along the glyph's outline: everything
// within its radius of the outline. Up to the font's size it is FreeType's stroke of the outline, with
// what that leaves clear deep within the radius outside the glyph (where the stroke's inner border turns
// inside out across a small letter or its counter) filled; wider, it is the glyph grown by its radius.
// Not thread-safe: the text renderer holds a lock around it.
class GlyphImages {
public:
    // What the images may fill: their pixels and their records.
    static constexpr std::size_t kBudgetBytes = 32u << 20;

    // Where an image's pixels lie: `columns` x `rows` of them, from `left` pixels right of the glyph's
    // origin and `top` rows up from the baseline.
    struct Box {
        int columns = 0;
        int rows = 0;
        int left = 0;
        int top = 0;
    };
    // The pixels of a glyph, where its box says.
    struct Image : Box {
        std::vector<std::uint8_t> pixels;
        bool colour = false;
    };

    explicit GlyphImages(FontFaces& fonts) : _fonts(fonts) {}
    ~GlyphImages();
    GlyphImages(const GlyphImages&) = delete;
    GlyphImages& operator=(const GlyphImages&) = delete;

    // Glyph `index` of `face` at `pixelSize`, or, when `strokeRadius` > 0, the stroke that far around its
    // outline (a glyph without an outline has none). Empty when it cannot be drawn. Stays valid until
    // the next call: it may push out the images before it, and the next call for another glyph, or
    // releaseUnkept, frees an image too large to keep.
    const Image& image(FontFaces::Face& face, unsigned index, int pixelSize, double strokeRadius);
    // Where image() puts the pixels of the same glyph; no columns when it has none. An image that can be
    // kept is drawn and kept, to be painted; one too large to keep is measured and not drawn, as drawing
    // it twice for one text would take seconds.
    Box box(FontFaces::Face& face, unsigned index, int pixelSize, double strokeRadius);
    // Frees the image too large to keep, once the drawing that asked for it is done.
    void releaseUnkept();
    // What the images held fill: those kept no more than the budget, and between drawings nothing else.
    std::size_t bytes() const { return _bytes + (_unkeptKey ? bytesOf(_unkept) : 0); }
    // How many images have been drawn, for a look at how often glyphs are drawn.
    std::size_t drawn() const { return _drawn; }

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

    // The images kept, the one drawn last first.
    using Kept = std::list<std::pair<Key, Image>>;

    // The image of glyph `index` of `face` at `pixelSize`, or of its stroke `strokeRadius` (26.6 pixels)
    // around: with its pixels unless `keptOnly` and it is too large to keep, when it only says where they
    // would lie.
    Image render(FontFaces::Face& face, unsigned index, int pixelSize, long strokeRadius, bool keptOnly);
    Image stroked(FontFaces::Face& face, unsigned index, int pixelSize, long strokeRadius, bool keptOnly);
    Image grown(FontFaces::Face& face, unsigned index, int pixelSize, long strokeRadius, bool keptOnly);
    // Keeps `made` as the image drawn last, pushing out those drawn least lately past the budget.
    const Image& keep(const Key& key, Image made);
    static Key keyOf(const FontFaces::Face& face, unsigned index, int pixelSize, double strokeRadius);
    // What an image fills, drawn or not.
    static std::size_t bytesOf(const Image& image);

    FontFaces& _fonts;
    Kept _kept;
    std::unordered_map<Key, Kept::iterator, KeyHash> _images;
    std::size_t _bytes = 0;
    // The last image asked for when it was too large to keep, until another is asked for.
    Image _unkept;
    std::optional<Key> _unkeptKey;
    FT_Stroker _stroker = nullptr;
    std::size_t _drawn = 0;
};

}  // namespace host
