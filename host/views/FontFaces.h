#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/views/Font.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

struct _FcConfig;   // fontconfig's configuration
struct _FcFontSet;  // a list of fontconfig's fonts
struct _FcCharSet;  // the characters a font has
struct _FcPattern;  // a font as fontconfig describes it

namespace host {

// The machine's fonts as text is drawn with them: found through fontconfig by name (the system font is
// fontconfig's sans-serif), each opened once for FreeType, which draws its glyphs, and for HarfBuzz,
// which shapes text with it. A character a family's face lacks comes from the first font of fontconfig's
// fallback list for that family that has it; an emoji from the machine's colour emoji font.
// Not thread-safe: its one user, the text renderer, holds a lock around it.
class FontFaces {
public:
    // One face of a font file.
    struct Face {
        FT_Face ft = nullptr;
        hb_font_t* hb = nullptr;
        ::_FcCharSet* letters = nullptr;
        // Its glyphs are bitmaps in colour (emoji), drawn scaled from its nearest size.
        bool colour = false;
        // The pixel size FreeType's face is set to, and the scale of its bitmaps there.
        int sizedAt = 0;
        double bitmapScale = 0;
    };
    // A font asked for by name and weight: its face, and the fallback list looked up when the face first
    // lacks a character.
    struct Family {
        std::string name;
        bool bold = false;
        Face* face = nullptr;
        ::_FcFontSet* fallbacks = nullptr;
        bool fallbacksLooked = false;
        // The fallback list's faces, opened as they are first needed.
        std::vector<Face*> fallbackFaces;
        // The face that draws each cluster of characters seen so far.
        std::unordered_map<std::u16string, Face*> byCluster;
    };

    FontFaces();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // The family of `font`; its face is null (logged once) when no font can be had.
    Family& family(const Font& font);
    // The face that draws the characters [begin, end) of `text`, one cluster: for an emoji, the colour
    // font when it has it; else the family's face when it has them all, else the first fallback that has
    // them all, else the first that has the first of them, else the family's face (which draws its box
    // for a missing character). Characters that never show (joiners, variation selectors) need no face.
    Face* faceFor(Family& family, const char16_t* text, std::size_t begin, std::size_t end, bool emoji);
    // Whether `face` has each of the characters [begin, end) of `text` that show.
    bool hasAll(const Face& face, const char16_t* text, std::size_t begin, std::size_t end) const;
    // Sets `face` to draw at `pixelSize`: false when it cannot be.
    bool sizeForDrawing(Face& face, int pixelSize);
    FT_Library library() const { return _library; }

private:
    // The face fontconfig's `font` names, opened once; null (logged) when it cannot be.
    Face* open(const ::_FcPattern* font);
    Face* open(const std::string& file, int index, const ::_FcCharSet* letters);
    Face* emojiFace();
    Face* fallbackFace(Family& family, int at);

    FT_Library _library = nullptr;
    // A configuration of our own, given back when the fonts go, so nothing of fontconfig outlives them.
    ::_FcConfig* _config = nullptr;
    std::map<std::pair<std::string, bool>, Family> _families;
    // Every face opened, by file and index.
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> _faces;
    Face* _emoji = nullptr;
    bool _emojiLooked = false;
};

}  // namespace host
