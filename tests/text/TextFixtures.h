#pragma once

#include <string>
#include <vector>

#include "../renderer/ImageFixtures.h"
#include "base/Ref.h"
#include "support/TemporaryFolder.h"

namespace text_fixtures {

// A PNG of one RGBA colour written to `relative` under the folder; its full path.
inline std::string writeSolidPng(const fern_test::TemporaryFolder& folder, const std::string& relative,
                                 int width, int height, unsigned char r = 255, unsigned char g = 255,
                                 unsigned char b = 255, unsigned char a = 255) {
    image_fixtures::Bytes rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    image_fixtures::Bytes png = image_fixtures::encodePng({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba});
    return folder.write(relative, std::string(png.begin(), png.end()));
}

// A PNG from RGBA rows, top row first.
inline std::string writePng(const fern_test::TemporaryFolder& folder, const std::string& relative, int width,
                            int height, const image_fixtures::Bytes& rgba) {
    image_fixtures::Bytes png = image_fixtures::encodePng({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba});
    return folder.write(relative, std::string(png.begin(), png.end()));
}

}  // namespace text_fixtures
