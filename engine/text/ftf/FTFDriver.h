#pragma once

// What FreeType's TrueType driver would do for a face of the engine's own format, had it the places to
// call the "ftf" module: a distribution's FreeType has none, so the engine opens such faces and loads
// their glyphs through these calls, using FreeType's public outline and glyph objects.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

namespace fern {

// Registers the "ftf" module with a library.
FT_Error ftf_add_module(FT_Library library);

// Runs the module's face hook on a newly opened face when the library has the module. The face is
// engaged when its 'head' names the format; an error means the face must not be used.
FT_Error ftf_attach_face(FT_Library library, FT_Face face);

// The glyph's place in 'FTFG' from 'loca', clamped to the table.
FT_ULong ftf_get_location(FT_Face face, FT_UInt glyphIndex, FT_ULong* length);

// Loads a glyph of an engaged face as an outline glyph at the face's current size (or in font units
// with FT_LOAD_NO_SCALE), with the metrics FreeType would report for it. The caller owns *glyph.
FT_Error ftf_load_glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags, FT_Glyph* glyph,
                        FT_Glyph_Metrics* metrics);

}  // namespace fern
