#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"

namespace sprite_test {

using Rgba = std::vector<std::uint8_t>;

// A texture in the director's cache under `key`, from RGBA rows top first, straight alpha, nearest
// filtering so single texels can be probed.
inline fern::Texture2D* texture(const std::string& key, int width, int height, const Rgba& pixels) {
    auto* image = new fern::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8);
    fern::Texture2D* texture = fern::Director::getInstance()->getTextureCache()->addImage(image, key);
    image->release();
    if (texture) texture->setAliasTexParameters();
    return texture;
}

inline Rgba solid(int width, int height, Rgba colour) {
    Rgba pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    return pixels;
}

// Runs a scene holding `nodes` and draws one frame.
inline fern::Scene* showFrame(std::initializer_list<fern::Node*> nodes) {
    fern::Scene* scene = fern::Scene::create();
    for (fern::Node* node : nodes) scene->addChild(node);
    fern::Director* director = fern::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->mainLoop();
    return scene;
}

}  // namespace sprite_test
