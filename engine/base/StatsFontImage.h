#pragma once

namespace fern {

// The director's statistics glyphs, carried inside the engine so that the statistics show even
// when no resource can be found: a PNG of 12 x 32 cells for the characters '.' to '~'.
constexpr unsigned int kStatsFontImageLength = 28127;

const unsigned char* getStatsFontImageData();
unsigned int getStatsFontImageLength();

}  // namespace fern
