#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace fern_test {

// A FreeType library of its own, with the engine's "ftf" module unless asked otherwise, and one face
// opened from bytes through the engine's face attachment.
class FreeTypeFace {
public:
    explicit FreeTypeFace(std::string bytes, bool withModule = true);
    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // The result of opening the face and of the module's face hook.
    FT_Error error() const { return _error; }
    FT_Face face() const { return _face; }
    FT_Library library() const { return _library; }
    // Sets the size in pixels per em.
    void setPixelSize(unsigned ppem);

private:
    std::string _bytes;
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
    FT_Error _error = 0;
};

}  // namespace fern_test
