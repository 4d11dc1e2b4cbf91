/*
 * Parses points, sizes and rectangles written as braced pairs. One splitter cuts a brace pair into
 * two pieces, and the point and size readers turn those into floats. The rectangle reader finds
 * the comma between its two inner pairs and gives each half to the same splitter. A text of the
 * wrong shape yields the zero value, but whether a piece is really a number is not checked here.
 */
#include "base/BraceForms.h"

#include "base/Utils.h"

namespace fern {

namespace {

float numberFrom(const std::string& text) {
    return static_cast<float>(atofTruncated(text.c_str()));
}

}  // namespace

bool splitBracedList(const std::string& text, std::vector<std::string>& pieces) {
    pieces.clear();
    if (text.empty()) return false;

    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;

    const std::string content = text.substr(open + 1, close - open - 1);
    // A second '{' before the first '}' means nesting: "{{1,2},{3,4}}" would leave "{1,2" here and
    // is refused.
    if (content.empty() || content.find('{') != std::string::npos) return false;

    size_t start = 0;
    for (size_t comma = content.find(','); comma != std::string::npos; comma = content.find(',', start)) {
        pieces.push_back(content.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(content.substr(start));

    // The count is checked after the whole text is cut, so "{1,2,3}" gives three pieces and fails,
    // as does "{1,}" with its empty second piece.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

Vec2 pointFromString(const std::string& text) {
    std::vector<std::string> pieces;
    if (!splitBracedList(text, pieces)) return Vec2();
    return Vec2(numberFrom(pieces[0]), numberFrom(pieces[1]));
}

Size sizeFromString(const std::string& text) {
    std::vector<std::string> pieces;
    if (!splitBracedList(text, pieces)) return Size();
    return Size(numberFrom(pieces[0]), numberFrom(pieces[1]));
}

Rect rectFromString(const std::string& text) {
    if (text.empty()) return Rect();

    const size_t open = text.find('{');
    size_t close = text.find('}');
    // Moves from the first '}' to the third, which closes the outer pair: in "{{1,2},{3,4}}" from
    // position 5 to 11 to 12, leaving "{1,2},{3,4}" as the content.
    for (int more = 0; more < 2 && close != std::string::npos; ++more) close = text.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open) return Rect();

    const std::string content = text.substr(open + 1, close - open - 1);
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) return Rect();
    // Searching from the end of the point skips the comma inside it and finds the one between the
    // pairs.
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos) return Rect();

    std::vector<std::string> point, size;
    if (!splitBracedList(content.substr(0, comma), point) ||
        !splitBracedList(content.substr(comma + 1), size)) {
        return Rect();
    }
    return Rect(numberFrom(point[0]), numberFrom(point[1]), numberFrom(size[0]), numberFrom(size[1]));
}

}  // namespace fern
