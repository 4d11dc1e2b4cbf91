#include "host/views/Label.h"

#include <algorithm>

#include "host/views/Screen.h"
#include "host/views/TextRenderer.h"

namespace host {

void Label::sizeToFit() {
    const double width = frame().size.width;
    const bool wraps = _numberOfLines != 1 && width > 0;
    // Lines past the limit are not measured.
    const std::size_t maxLines = wraps ? static_cast<std::size_t>(std::max(_numberOfLines, 0)) : 0;
    // At the screen's scale, as the label is drawn.
    Size size = TextRenderer::shared().measure(_text, _font, width, wraps, maxLines, Screen::main().scale());
    // Several lines keep the width.
    if (wraps) size.width = width;
    if (_text.empty()) size = {0, 0};
    setFrame({frame().origin, size});
}

}  // namespace host
