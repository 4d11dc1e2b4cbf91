/*
 * Finds, opens and remembers the faces that draw text. A caller takes a family by name and weight,
 * asks it for the face of each cluster, and sets that face to a pixel size before loading glyphs
 * from it. The faces belong to one map keyed by file and index; families, fallback lists and
 * cluster memories hold plain pointers into it, good until the destructor. Costly steps, such as
 * sorting the fallback list or finding the emoji font, wait until a cluster first needs them and
 * are done once.
 */
#include "host/views/FontFaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "host/app/Log.h"

namespace host {

namespace {

// The family fontconfig gives for the platform's system font.
constexpr const char* kSystemFamily = "sans-serif";
// Ideographs a font lacks come from fonts for Simplified Chinese first, as on the game's own phones.
constexpr const char* kFallbackLanguage = "zh-cn";
// Clusters whose faces are remembered per family, before the memory starts again.
constexpr std::size_t kRememberedClusters = 4096;

// fontconfig's pattern for the font `name` of the weight asked for, its defaults filled in.
FcPattern* fontPattern(FcConfig* config, const std::string& name, bool bold, const char* language) {
    // The name is read in fontconfig's own syntax, where a '-' starts a size and a ':' a property.
    // The pattern returned is the caller's to destroy.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return nullptr;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    if (language) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // Weight and language go in first, so that the configuration's rules can act on them; the
    // defaults then fill what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// Characters that show nothing of their own, so that a face needs no glyph for them: tabs (and the other
// segment separators) are shaped as spaces with no advance, their room the line's to give.
bool showsNothing(UChar32 c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || u_charDirection(c) == U_SEGMENT_SEPARATOR ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}  // namespace

FontFaces::FontFaces() {
    if (FT_Init_FreeType(&_library) != 0) {
        // family() and emojiFace() take a null library as the sign to look for no font.
        _library = nullptr;
        log("host: cannot start FreeType; no text is drawn");
    }
    _config = FcInitLoadConfigAndFonts();
    if (!_config) log("host: cannot start fontconfig; no text is drawn");
}

// Order matters: FT_Done_FreeType also frees the faces still open in the library, so each face
// goes before it, and the fallback lists go before the configuration they came from.
FontFaces::~FontFaces() {
    for (auto& entry : _families) {
        if (entry.second.fallbacks) FcFontSetDestroy(entry.second.fallbacks);
    }
    for (auto& entry : _faces) {
        Face& face = *entry.second;
        if (face.hb) hb_font_destroy(face.hb);
        if (face.ft) FT_Done_Face(face.ft);
        if (face.letters) FcCharSetDestroy(face.letters);
    }
    if (_library) FT_Done_FreeType(_library);
    if (_config) FcConfigDestroy(_config);
}

FontFaces::Face* FontFaces::open(const FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* letters = nullptr;
    // `file` and `letters` point into the pattern, which callers destroy soon after, so the other
    // open() takes a copy of the path and its own reference to the set. Without an index the
    // pattern means face 0 of the file.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &letters) != FcResultMatch)
        return nullptr;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return open(reinterpret_cast<const char*>(file), index, letters);
}

FontFaces::Face* FontFaces::open(const std::string& file, int index, const FcCharSet* letters) {
    const auto key = std::make_pair(file, index);
    auto found = _faces.find(key);
    if (found != _faces.end()) return found->second.get();
    auto face = std::make_unique<Face>();
    if (FT_New_Face(_library, file.c_str(), index, &face->ft) != 0) {
        face->ft = nullptr;
    } else if (FT_Select_Charmap(face->ft, FT_ENCODING_UNICODE) != 0) {
        // A face with no Unicode character map is given up like one that does not open.
        FT_Done_Face(face->ft);
        face->ft = nullptr;
    }
    // HarfBuzz reads the file itself, not through FreeType's face, so setting a pixel size there
    // leaves the shaping font as it is.
    hb_blob_t* blob = face->ft ? hb_blob_create_from_file_or_fail(file.c_str()) : nullptr;
    if (blob) {
        hb_face_t* shaping = hb_face_create(blob, static_cast<unsigned>(index));
        face->hb = hb_font_create(shaping);
        // The font holds its face and the face its blob, so our own references can go at once.
        hb_face_destroy(shaping);
        hb_blob_destroy(blob);
    }
    Face* opened = nullptr;
    if (face->ft && face->hb) {
        // A scalable face that also has colour does not count as one: GlyphImages then draws it
        // from its outlines.
        face->colour = FT_HAS_COLOR(face->ft) && !FT_IS_SCALABLE(face->ft);
        face->letters = FcCharSetCopy(const_cast<FcCharSet*>(letters));
        opened = face.get();
    } else {
        log("host: cannot open the font \"%s\"", file.c_str());
        if (face->hb) hb_font_destroy(face->hb);
        if (face->ft) FT_Done_Face(face->ft);
        face->hb = nullptr;
        face->ft = nullptr;
    }
    // Moving the unique_ptr leaves the Face where it is on the heap, so `opened` stays good.
    _faces.emplace(key, std::move(face));
    return opened;
}

FontFaces::Family& FontFaces::family(const Font& font) {
    const std::string name =
        font.name.empty() || font.name == Font::kSystemFontName ? kSystemFamily : font.name;
    // An empty name, "system" and "sans-serif" all lead to the same entry; regular and bold are
    // two.
    const auto key = std::make_pair(name, font.bold);
    auto found = _families.find(key);
    if (found != _families.end()) return found->second;
    // Added before the search, so a family that gets no face is found next time without searching
    // or logging again. References into a std::map outlive later additions, which lets callers
    // hold on to the family.
    Family& added = _families[key];
    added.name = name;
    added.bold = font.bold;
    if (_library && _config) {
        if (FcPattern* wanted = fontPattern(_config, name, font.bold, nullptr)) {
            FcResult result = FcResultNoMatch;
            // fontconfig gives the closest font it has, not only one of that name, so an unknown
            // name usually still gets a face.
            FcPattern* match = FcFontMatch(_config, wanted, &result);
            FcPatternDestroy(wanted);
            if (match) {
                added.face = open(match);
                FcPatternDestroy(match);
            }
        }
    }
    if (!added.face) log("host: no font for \"%s\"; its text is not drawn", name.c_str());
    return added;
}

FontFaces::Face* FontFaces::emojiFace() {
    if (_emojiLooked) return _emoji;
    // Set before the search, so that a failed one is not repeated for each emoji.
    _emojiLooked = true;
    if (!_library || !_config) return nullptr;
    FcPattern* wanted = fontPattern(_config, "emoji", false, nullptr);
    if (!wanted) return nullptr;
    FcPatternAddBool(wanted, FC_COLOR, FcTrue);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(_config, wanted, &result);
    FcPatternDestroy(wanted);
    FcBool colour = FcFalse;
    // The closest match may well be a plain font, so the match itself is asked whether it has
    // colour.
    if (match && FcPatternGetBool(match, FC_COLOR, 0, &colour) == FcResultMatch && colour)
        _emoji = open(match);
    if (match) FcPatternDestroy(match);
    if (!_emoji) log("host: no colour emoji font; emoji are drawn from the text's fonts");
    return _emoji;
}

// `at` indexes both the sorted list and fallbackFaces, which must have been filled to the same
// length. `face` refers to the slot, so assigning it remembers the face for the next cluster.
FontFaces::Face* FontFaces::fallbackFace(Family& family, int at) {
    Face*& face = family.fallbackFaces[static_cast<std::size_t>(at)];
    if (face) return face;
    FcPattern* font = family.fallbacks->fonts[at];
    // Outline faces, and faces of colour bitmaps (emoji), which are scaled; other bitmap faces come in
    // few sizes.
    FcBool scalable = FcFalse;
    FcBool colour = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    FcPatternGetBool(font, FC_COLOR, 0, &colour);
    if (!scalable && !colour) return nullptr;
    face = open(font);
    return face;
}

bool FontFaces::hasAll(const Face& face, const char16_t* text, std::size_t begin, std::size_t end) const {
    for (std::size_t at = begin; at < end;) {
        UChar32 c;
        // Moves `at` on by one unit, or by two for a surrogate pair, which is why the loop has no
        // step of its own.
        U16_NEXT(text, at, end, c);
        if (!FcCharSetHasChar(face.letters, static_cast<FcChar32>(c)) && !showsNothing(c)) return false;
    }
    return true;
}

FontFaces::Face* FontFaces::faceFor(Family& family, const char16_t* text, std::size_t begin, std::size_t end,
                                    bool emoji) {
    if (!family.face) return nullptr;
    // The common case, a character or two in the family's own face, is answered without building a
    // key. Longer clusters are looked up first, as checking them costs more.
    if (!emoji && end - begin <= 2 && hasAll(*family.face, text, begin, end)) return family.face;
    std::u16string cluster(text + begin, text + end);
    // The extra unit keeps apart the answers for the same characters with and without `emoji`:
    // U+2764 is a key of one unit as text, of two as an emoji.
    if (emoji) cluster += u'\xFE0F';
    auto remembered = family.byCluster.find(cluster);
    if (remembered != family.byCluster.end()) return remembered->second;
    // Only answers are lost, not faces: the 4097th cluster empties the memory and becomes its one
    // entry.
    if (family.byCluster.size() >= kRememberedClusters) family.byCluster.clear();

    UChar32 first;
    std::size_t at = begin;
    U16_NEXT(text, at, end, first);
    Face* chosen = nullptr;
    if (emoji) {
        Face* colour = emojiFace();
        // Only the first character is checked; the rest of a joined sequence is left to the colour
        // font.
        if (colour && FcCharSetHasChar(colour->letters, static_cast<FcChar32>(first))) chosen = colour;
    }
    if (!chosen && hasAll(*family.face, text, begin, end)) chosen = family.face;
    if (!chosen) {
        if (!family.fallbacksLooked) {
            family.fallbacksLooked = true;
            if (FcPattern* wanted = fontPattern(_config, family.name, family.bold, kFallbackLanguage)) {
                FcResult result = FcResultNoMatch;
                // FcTrue trims the list: fonts that add no characters to those before them are
                // left out.
                family.fallbacks = FcFontSort(_config, wanted, FcTrue, nullptr, &result);
                FcPatternDestroy(wanted);
            }
            if (family.fallbacks)
                family.fallbackFaces.assign(static_cast<std::size_t>(family.fallbacks->nfont), nullptr);
        }
        // For a letter with a mark, a font with only the letter is kept here while the search goes
        // on; a later font with both wins over it.
        Face* hasFirst = nullptr;
        for (int i = 0; family.fallbacks && i < family.fallbacks->nfont; ++i) {
            FcCharSet* letters = nullptr;
            // The pattern's own character set is asked first, so that no file is opened for a font
            // that lacks the character.
            if (FcPatternGetCharSet(family.fallbacks->fonts[i], FC_CHARSET, 0, &letters) != FcResultMatch ||
                !FcCharSetHasChar(letters, static_cast<FcChar32>(first)))
                continue;
            Face* face = fallbackFace(family, i);
            if (!face || face == family.face ||
                !FcCharSetHasChar(face->letters, static_cast<FcChar32>(first)))
                continue;
            if (hasAll(*face, text, begin, end)) {
                chosen = face;
                break;
            }
            if (!hasFirst) hasFirst = face;
        }
        if (!chosen) chosen = hasFirst ? hasFirst : family.face;
    }
    family.byCluster.emplace(std::move(cluster), chosen);
    return chosen;
}

bool FontFaces::sizeForDrawing(Face& face, int pixelSize) {
    // Faces are shared between families, so the size may have changed since a caller last set it:
    // call this before each load. A scale of 0 records that the size could not be set.
    if (face.sizedAt == pixelSize) return face.bitmapScale > 0;
    face.sizedAt = pixelSize;
    face.bitmapScale = 0;
    FT_Face ft = face.ft;
    if (FT_IS_SCALABLE(ft)) {
        if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize)) == 0) face.bitmapScale = 1;
        return face.bitmapScale > 0;
    }
    // A face of bitmaps is set to the nearest of its sizes, at least as large when it has one.
    int best = -1;
    // FreeType gives the sizes of bitmap strikes in 64ths of a pixel, so 20 pixels are compared as
    // 1280.
    const FT_Pos wanted = static_cast<FT_Pos>(pixelSize) * 64;
    for (int i = 0; i < ft->num_fixed_sizes; ++i) {
        const FT_Pos size = ft->available_sizes[i].y_ppem;
        if (best < 0) {
            best = i;
            continue;
        }
        const FT_Pos had = ft->available_sizes[best].y_ppem;
        // While the best is too small, a larger one replaces it; once it is large enough, only a
        // smaller one that still is does. From 16, 32 and 64, a wish for 20 goes from 16 to 32 and
        // stays there.
        if (had < wanted ? size > had : size >= wanted && size < had) best = i;
    }
    if (best < 0 || FT_Select_Size(ft, best) != 0 || ft->size->metrics.y_ppem == 0) return false;
    // This y_ppem is in whole pixels: 20 wanted from a strike of 32 gives 0.625.
    face.bitmapScale = static_cast<double>(pixelSize) / ft->size->metrics.y_ppem;
    return true;
}

}  // namespace host
