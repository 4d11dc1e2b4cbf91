#pragma once

#include "base/Data.h"

namespace fern {

struct FontDefinition;

// What the engine asks of the physical device. A static class: it has no instances.
class Device {
public:
    // Low four bits: horizontal (1 left, 2 right, 3 centre); high four bits: vertical (1 top, 2 bottom,
    // 3 centre).
    enum class TextAlign {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Starts or stops the accelerometer's samples, which reach acceleration listeners as events.
    static void setAccelerometerEnabled(bool isEnabled);
    // Seconds between two samples.
    static void setAccelerometerInterval(float interval);

    // Dots per inch of the screen, worked out once.
    static int getDPI();

    // The text drawn with the definition's font (or the system font when the device has no such font)
    // into premultiplied RGBA rows, top row first: width x height x 4 bytes. Empty, with the outputs
    // untouched, when the text is null or no font or canvas can be had.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

private:
    Device() = delete;
};

}  // namespace fern
