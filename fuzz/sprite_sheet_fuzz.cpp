// A sprite sheet handed over as bytes, read over a 64 x 64 texture: whatever it holds, every mesh index of
// a frame the cache takes names a vertex, and a sprite made from each frame (also one reaching outside the
// texture, whose coordinates clamp) queues its drawing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/AutoreleasePool.h"
#include "math/Mat4.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"

namespace {

// Side of the view, the texture and its pixel buffer alike, so at content scale 1 the buffer is 64
// * 64 * 4 = 16384 bytes.
constexpr int kSide = 64;

// The static initializer runs on the first input only, and later inputs share the one view and
// texture. Its order matters: the context attributes are set and converted before the view is
// built from the pixel and depth formats, and the director has its GL view before a texture is
// made.
fern::Texture2D* sheetTexture() {
    static fern::Texture2D* texture = [] {
        // The last argument 0 leaves a video driver already named in the environment in place.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
        fern::GLViewImpl::convertAttrs();
        // Static because the GL view and the director go on using it after this initializer
        // returns, while createWithEAGLView gets only a plain pointer.
        static std::unique_ptr<FernEAGLView> eaglView =
            FernEAGLView::viewWithFrame({{0, 0}, {kSide, kSide}}, fern::GLViewImpl::_pixelFormat,
                                        fern::GLViewImpl::_depthFormat, false, false, 0);
        eaglView->setContentScaleFactor(1);
        fern::GLViewImpl* glView = fern::GLViewImpl::createWithEAGLView(eaglView.get());
        fern::Director::getInstance()->setOpenGLView(glView);
        eaglView->layoutIfNeeded();
        std::vector<unsigned char> pixels(kSide * kSide * 4, 0x80);
        auto* image = new fern::Image();
        image->initWithRawData(pixels.data(), ssize_t(pixels.size()), kSide, kSide, 8);
        fern::Texture2D* made = fern::Director::getInstance()->getTextureCache()->addImage(image, "sheet");
        image->release();
        // This reference belongs to the static pointer and is never given back, so the texture
        // outlives the cleanup that ends each run.
        made->retain();
        return made;
    }();
    return texture;
}

// The indices are checked before the draw uses them: with 4 vertices, 0 to 3 pass and 4 fails. The
// draw only queues commands, so the caller must clean the renderer before the pool lets the sprite
// go.
void checkFrame(fern::SpriteFrame* frame) {
    const fern::Triangles& mesh = frame->getPolygonInfo().triangles;
    for (int64_t i = 0; i < mesh.indexCount; ++i) {
        fern_fuzz::check(mesh.indices[i] < mesh.vertCount, "mesh index names a vertex");
    }

    fern::Sprite* sprite = fern::Sprite::createWithSpriteFrame(frame);
    fern_fuzz::check(sprite != nullptr, "sprite of a frame");
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    sprite->draw(renderer, fern::Mat4::IDENTITY, fern::Node::TRANSFORM_DIRTY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fern::Texture2D* texture = sheetTexture();
    fern::ValueMap sheet =
        fern::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), int(size));
    fern::SpriteFrameCache* cache = fern::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(sheet, texture);

    // Names come from the parsed sheet itself, whose values may be of any type, so each type is
    // tested before the value is opened as a map or a vector.
    std::vector<std::string> names;
    auto frames = sheet.find("frames");
    if (frames != sheet.end() && frames->second.getType() == fern::Value::Type::MAP) {
        for (const auto& entry : frames->second.asValueMap()) {
            names.push_back(entry.first);
            // The name is already on the list, so an entry that is no map is still looked up
            // below.
            if (entry.second.getType() != fern::Value::Type::MAP) continue;
            auto aliases = entry.second.asValueMap().find("aliases");
            if (aliases == entry.second.asValueMap().end() ||
                aliases->second.getType() != fern::Value::Type::VECTOR) {
                continue;
            }
            for (const fern::Value& alias : aliases->second.asValueVector())
                names.push_back(alias.asString());
        }
    }
    for (const std::string& name : names) {
        // A name the cache did not take gives null and is passed over.
        if (fern::SpriteFrame* frame = cache->getSpriteFrameByName(name)) checkFrame(frame);
    }
    // The queued commands refer to sprites about to go.
    fern::Director::getInstance()->getRenderer()->clean();
    // The next input then starts with an empty cache and cannot find frames left by this one.
    fern::SpriteFrameCache::destroyInstance();
    // No main loop runs here to drain the pool, so without this the sprites would pile up from run
    // to run.
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
