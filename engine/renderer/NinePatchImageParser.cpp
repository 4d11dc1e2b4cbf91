#include "renderer/NinePatchImageParser.h"

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Image.h"

namespace fern {

namespace {
constexpr char kNinePatchSuffix[] = ".9.png";
constexpr size_t kNinePatchSuffixLength = sizeof kNinePatchSuffix - 1;

// Frames come from sheet descriptions: a position far outside any image, or not a number, must neither
// overflow the pixel arithmetic nor make the scans long. Toward zero, like a plain conversion.
int toPixel(float value) {
    constexpr float kLimit = 1 << 29;
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}
}  // namespace

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
    : _image(image), _imageFrame(frameRect), _isRotated(rotated) {}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated) {
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath) {
    return filepath.size() > kNinePatchSuffixLength &&
           filepath.compare(filepath.size() - kNinePatchSuffixLength, kNinePatchSuffixLength,
                            kNinePatchSuffix) == 0;
}

unsigned char NinePatchImageParser::alphaAt(int x, int y) const {
    const int width = _image->getWidth();
    if (x < 0 || y < 0 || x >= width || y >= _image->getHeight()) return 0;
    const ssize_t offset = (static_cast<ssize_t>(y) * width + x) * 4 + 3;
    return offset < _image->getDataLen() ? _image->getData()[offset] : 0;
}

// The scan includes the first pixel past the frame, so a run that reaches the frame's edge ends there.
// Pixels outside the image are unmarked, so only the positions inside it, and the first one past it, can
// change the run: the loop visits just those, however far the frame reaches.
NinePatchImageParser::Run NinePatchImageParser::scanLine(int x, int y, int dx, int dy, int length) const {
    Run run{0, 0};
    const int along = dx ? x : y;
    const int across = dx ? y : x;
    const int extentAlong = dx ? _image->getWidth() : _image->getHeight();
    const int extentAcross = dx ? _image->getHeight() : _image->getWidth();
    if (across < 0 || across >= extentAcross) return run;

    const int firstPosition = std::max(-along, 0);
    const int lastPosition = std::min(length, extentAlong - along);
    unsigned char last = alphaAt(x, y);
    for (int k = firstPosition; k <= lastPosition; ++k) {
        const unsigned char alpha = alphaAt(x + k * dx, y + k * dy);
        if (alpha != last) {
            if (alpha) {
                run.start = k;
            } else {
                run.end = k;
                break;
            }
        }
        last = alpha;
    }
    return run;
}

Rect NinePatchImageParser::parseCapInset() const {
    if (!_image) return Rect::ZERO;
    if (_image->getRenderFormat() != PixelFormat::RGBA8888) {
        log("NinePatchImageParser: \"%s\" has no alpha channel to read marks from",
            _image->getFilePath().c_str());
        return Rect::ZERO;
    }
    const int x = toPixel(_imageFrame.origin.x);
    const int y = toPixel(_imageFrame.origin.y);
    const int width = toPixel(_imageFrame.size.width);
    const int height = toPixel(_imageFrame.size.height);

    Rect insets;
    if (_isRotated) {
        // Stored turned by 90 degrees: the frame takes `height` columns and `width` rows of the image.
        const Run horizontal = scanLine(x, y, 1, 0, height);
        const Run vertical = scanLine(x + height - 1, y, 0, 1, width);
        insets = Rect(static_cast<float>(vertical.end),
                      _imageFrame.size.height - static_cast<float>(horizontal.end),
                      static_cast<float>(vertical.end - vertical.start),
                      static_cast<float>(horizontal.end - horizontal.start));
    } else {
        const Run horizontal = scanLine(x, y, 1, 0, width);
        const Run vertical = scanLine(x, y, 0, 1, height);
        insets = Rect(static_cast<float>(horizontal.start), static_cast<float>(vertical.start),
                      static_cast<float>(horizontal.end - horizontal.start),
                      static_cast<float>(vertical.end - vertical.start));
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

}  // namespace fern
