#pragma once

#include <string>
#include <vector>

#include "math/Geometry.h"

namespace fern {

// "{a,b}" into its two non-empty pieces; false (and an empty list) for anything else.
bool splitBracedList(const std::string& text, std::vector<std::string>& pieces);

// "{x,y}"; the zero point when malformed.
Vec2 pointFromString(const std::string& text);
// "{w,h}"; the zero size when malformed.
Size sizeFromString(const std::string& text);
// "{{x,y},{w,h}}"; the zero rectangle when malformed.
Rect rectFromString(const std::string& text);

}  // namespace fern
