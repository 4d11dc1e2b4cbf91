#include "host/views/Label.h"

#include <algorithm>
#include <cmath>

namespace host {

void Label::sizeToFit() {
    const double advance = _font.pointSize / 2;
    const double lineHeight = _font.pointSize * 1.2;
    // Characters per written line, counted by UTF-8 lead bytes.
    std::vector<std::size_t> lineLengths{0};
    for (const char byte : _text) {
        if (byte == '\n') {
            lineLengths.push_back(0);
        } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++lineLengths.back();
        }
    }
    if (_text.empty()) {
        setFrame({frame().origin, {0, 0}});
        return;
    }
    const double width = frame().size.width;
    if (_numberOfLines == 1 || width <= 0) {
        const std::size_t longest = *std::max_element(lineLengths.begin(), lineLengths.end());
        const std::size_t lines = _numberOfLines == 1 ? 1 : lineLengths.size();
        setFrame({frame().origin,
                  {static_cast<double>(longest) * advance, static_cast<double>(lines) * lineHeight}});
        return;
    }
    double lines = 0;
    for (const std::size_t length : lineLengths) {
        lines += std::max(1.0, std::ceil(static_cast<double>(length) * advance / width));
    }
    if (_numberOfLines > 0) lines = std::min(lines, static_cast<double>(_numberOfLines));
    setFrame({frame().origin, {width, lines * lineHeight}});
}

}  // namespace host
