// The device's text renderer: system-font text drawn into premultiplied RGBA bitmaps by the platform's
// string drawing, the same that draws the views' text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/Log.h"
#include "host/views/TextLayout.h"
#include "host/views/TextRenderer.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"

namespace fern {

namespace {

// The font name without folders and extension.
std::string bareFontName(const std::string& name) {
    std::string bare =
        name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    const size_t dot = bare.find_last_of('.');
    if (dot != std::string::npos && dot > 0) bare.erase(dot);
    return bare;
}

// How ink that spans [low, high) of a canvas side `size` long is brought inside it: by how much the text
// moves along that side, and by how much the side grows (ink past `reach` of the edge stays out).
struct Span {
    int shift = 0;
    int grown = 0;
};
Span bringInside(int low, int high, int size, int reach) {
    Span span;
    if (low < 0 && high <= size) span.shift = std::min(-low, size - high);
    if (high > size && low >= 0) span.shift = -std::min(high - size, low);
    const int before = std::clamp(-(low + span.shift), 0, reach);
    const int after = std::clamp(high + span.shift - size, 0, reach);
    span.shift += before;
    span.grown = before + after;
    return span;
}

host::Color colorOf(const Color3B& color, uint8_t alpha) {
    return {color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha / 255.0};
}

}  // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha) {
    Data result;
    if (!text || textDefinition._fontSize == 0) return result;
    // A negative side of the box is no bound, a stroke of a negative width none. Sizes that no canvas
    // holds are refused before anything is worked out from them; a stroke as wide as the canvas holds is
    // drawn, however it compares with the font.
    const auto side = [](float size) { return size < 0 ? 0.0 : static_cast<double>(size); };
    float strokeSize = textDefinition._stroke._strokeEnabled ? textDefinition._stroke._strokeSize : 0.0f;
    if (!host::TextRenderer::drawable({static_cast<double>(textDefinition._fontSize),
                                       side(textDefinition._dimensions.width),
                                       side(textDefinition._dimensions.height), strokeSize}))
        return result;
    strokeSize = std::max(strokeSize, 0.0f);

    const auto boxWidth = static_cast<unsigned>(side(textDefinition._dimensions.width));
    const auto boxHeight = static_cast<unsigned>(side(textDefinition._dimensions.height));

    // A font the device does not know is its system font; lines past the largest canvas are not laid out.
    const std::string name = bareFontName(textDefinition._fontName);
    const host::Font font = name.empty() ? host::Font::systemFont(textDefinition._fontSize)
                                         : host::Font::named(name, textDefinition._fontSize);
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const std::shared_ptr<const host::TextLayout> layout =
        renderer.layout(text, font, textDefinition._fontSize, boxWidth, 0);
    if (!layout) {
        log("Device: no font for \"%s\"", textDefinition._fontName.c_str());
        return result;
    }
    if (!layout->complete()) {
        log("Device: the text is taller than the largest canvas; it is not drawn");
        return result;
    }
    const auto measuredWidth = static_cast<unsigned>(std::ceil(layout->width()));
    const auto measuredHeight = static_cast<unsigned>(std::ceil(layout->height()));

    const int alignCode = static_cast<int>(align);
    const int horizontal = alignCode & 0x0F;
    const int vertical = (alignCode >> 4) & 0x0F;
    int startY = 0;
    if (boxHeight > measuredHeight) {
        const unsigned spare = boxHeight - measuredHeight;
        startY = static_cast<int>(vertical == 1 ? 0 : vertical == 3 ? spare / 2 : spare);
    }

    unsigned canvasWidth = boxWidth && boxWidth > measuredWidth ? boxWidth : measuredWidth;
    unsigned canvasHeight = boxHeight && boxHeight > measuredHeight ? boxHeight : measuredHeight;
    const auto margin = static_cast<unsigned>(std::ceil(strokeSize));
    canvasWidth += 2 * margin;
    canvasHeight += 2 * margin;
    if (canvasWidth == 0 || canvasHeight == 0 || canvasWidth > host::TextLayout::kMaxSide ||
        canvasHeight > host::TextLayout::kMaxSide) {
        log("Device: no %u x %u canvas for text", canvasWidth, canvasHeight);
        return result;
    }

    // The text block starts the margin down but not across: the stroke's room lies below and to the right.
    host::TextRenderer::Placement placement;
    placement.top = static_cast<double>(margin) + startY;
    placement.width = canvasWidth;
    placement.alignment = horizontal == 2   ? host::TextAlignment::Right
                          : horizontal == 3 ? host::TextAlignment::Center
                                            : host::TextAlignment::Left;
    // Ink that reaches past the canvas (an accent over a capital, a vowel sign before its consonant, the
    // outer half of a stroke) is brought inside: moved into the room the canvas has to spare on the other
    // side, else the canvas grows, by up to a line's height on each side.
    const host::TextRenderer::Bounds ink = renderer.inkBounds(*layout, placement, strokeSize);
    if (ink.right > ink.left) {
        const int reach = static_cast<int>(std::ceil(layout->lineHeight()));
        const Span across = bringInside(ink.left, ink.right, static_cast<int>(canvasWidth), reach);
        const Span down = bringInside(ink.top, ink.bottom, static_cast<int>(canvasHeight), reach);
        canvasWidth += across.grown;
        canvasHeight += down.grown;
        placement.left += across.shift;
        placement.top += down.shift;
        if (canvasWidth > host::TextLayout::kMaxSide || canvasHeight > host::TextLayout::kMaxSide) {
            log("Device: no %u x %u canvas for text", canvasWidth, canvasHeight);
            return result;
        }
    }

    const int w = static_cast<int>(canvasWidth);
    const int h = static_cast<int>(canvasHeight);
    const size_t size = static_cast<size_t>(w) * h * 4;
    auto* canvas = static_cast<unsigned char*>(std::calloc(size, 1));
    if (!canvas) return result;
    host::TextRenderer::Stroke stroke;
    if (strokeSize > 0) {
        stroke.color = colorOf(textDefinition._stroke._strokeColor, textDefinition._stroke._strokeAlpha);
        stroke.width = strokeSize;
    }
    renderer.draw(*layout, placement, colorOf(textDefinition._fontFillColor, textDefinition._fontAlpha),
                  stroke, w, h, canvas);

    result.adoptBytes(canvas, static_cast<ssize_t>(size));
    width = w;
    height = h;
    hasPremultipliedAlpha = true;
    return result;
}

}  // namespace fern
