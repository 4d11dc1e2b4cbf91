#pragma once

namespace host {

// A view colour: red, green, blue and alpha from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static Color clear() { return {}; }
    bool operator==(const Color& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

}  // namespace host
