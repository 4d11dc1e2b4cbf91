/*
 * Reads the window once, at init, so a later resize leaves both fields unchanged.
 */
#include "game/WNLayer.h"

#include <algorithm>

#include "base/Director.h"

bool WNLayer::init() {
    if (!Layer::init()) return false;
    const fern::Size window = fern::Director::getInstance()->getWinSize();
    const float larger = std::max(window.width, window.height);
    const float smaller = std::min(window.width, window.height);
    // Sorting the sides first lets one test serve portrait and landscape.
    scaleFactor = (larger * (1.0f / 1024) == 2.0f && smaller / 768 == 2.0f) ? 2.0f : 1.0f;
    winSize = window;
    return true;
}
