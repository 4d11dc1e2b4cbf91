/*
 * Plain value types that describe a text to be drawn, its font, alignment, box, fill, shadow and
 * stroke, with no behaviour beyond their default values.
 */
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"
#include "math/Geometry.h"

namespace fern {

enum class TextHAlignment {
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

enum class TextVAlignment {
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

// With the defaults, switching on the flag alone gives a shadow of zero opacity, so the opacity
// has to be set too.
struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0;
    float _shadowOpacity = 0;
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B::BLACK;
    uint8_t _strokeAlpha = 255;
    float _strokeSize = 0;
};

// A system-font text for the device's text renderer. Dimensions of 0 leave that direction unbounded.
struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0;
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    Size _dimensions = Size::ZERO;
    Color3B _fontFillColor = Color3B::WHITE;
    uint8_t _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
};

}  // namespace fern
