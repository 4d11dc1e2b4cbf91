#include "host/views/Label.h"

#include <algorithm>

#include "host/views/TextRasterizer.h"

namespace host {

void Label::sizeToFit() {
    const double width = frame().size.width;
    const bool wraps = _numberOfLines != 1 && width > 0;
    Size size = TextRasterizer::shared().measure(_text, _font, width, wraps);
    if (wraps) {
        // Several lines keep the width; a line limit cuts the height.
        if (_numberOfLines > 0) {
            const double lineHeight = TextRasterizer::shared().measure("X", _font, 0, false).height;
            size.height = std::min(size.height, lineHeight * _numberOfLines);
        }
        size.width = width;
    }
    if (_text.empty()) size = {0, 0};
    setFrame({frame().origin, size});
}

}  // namespace host
