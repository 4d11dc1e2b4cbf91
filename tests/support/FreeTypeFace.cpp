/*
 * Opens a font held in memory with a private FreeType library, keeping the error that stopped it,
 * if any.
 */
#include "support/FreeTypeFace.h"

#include "text/ftf/FTFDriver.h"

namespace fern_test {

FreeTypeFace::FreeTypeFace(std::string bytes, bool withModule) : _bytes(std::move(bytes)) {
    _error = FT_Init_FreeType(&_library);
    if (_error) return;
    if (withModule) fern::ftf_add_module(_library);
    // FreeType reads the buffer in place, so _bytes must outlive the face.
    _error = FT_New_Memory_Face(_library, reinterpret_cast<const FT_Byte*>(_bytes.data()),
                                static_cast<FT_Long>(_bytes.size()), 0, &_face);
    if (_error) return;
    _error = fern::ftf_attach_face(_library, _face);
}

FreeTypeFace::~FreeTypeFace() {
    // Destroys the face too.
    if (_library) FT_Done_FreeType(_library);
}

void FreeTypeFace::setPixelSize(unsigned ppem) {
    FT_Set_Pixel_Sizes(_face, 0, ppem);
}

}  // namespace fern_test
