// Brace forms of points, sizes and rectangles, and the truncating number reader: any text parses to
// a value or to zero, and a point agrees with the split it is read from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/BraceForms.h"
#include "base/Utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fern::atofTruncated(text.c_str());

    std::vector<std::string> pieces;
    const bool split = fern::splitBracedList(text, pieces);
    fern_fuzz::check(split ? pieces.size() == 2 : pieces.empty(), "a split gives two pieces or none");

    const fern::Vec2 point = fern::pointFromString(text);
    const fern::Size sizeValue = fern::sizeFromString(text);
    if (split) {
        const float x = static_cast<float>(fern::atofTruncated(pieces[0].c_str()));
        const float y = static_cast<float>(fern::atofTruncated(pieces[1].c_str()));
        fern_fuzz::check(fern_fuzz::sameReal(point.x, x) && fern_fuzz::sameReal(point.y, y),
                         "point from the split");
        fern_fuzz::check(fern_fuzz::sameReal(sizeValue.width, x) && fern_fuzz::sameReal(sizeValue.height, y),
                         "size from the split");
    } else {
        fern_fuzz::check(point.x == 0 && point.y == 0 && sizeValue.width == 0 && sizeValue.height == 0,
                         "zero when malformed");
    }
    fern::rectFromString(text);
    return 0;
}
