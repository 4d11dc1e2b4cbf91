#include "shell/ios/ProgramWarmUp.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "base/Director.h"
#include "base/Types.h"
#include "host/gl/GLLayer.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/Renderer.h"
#include "scene/Layer.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

bool isPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// Points along a side of a small picture whose side in pixels is a power of two when the window's side
// is: a software driver builds its sampling code for textures with such sides apart from the others.
int sideLike(float windowPoints, float scale) {
    const bool wanted = isPowerOfTwo(static_cast<int>(static_cast<int>(windowPoints) * scale));
    for (int side = 2; side < 64; ++side) {
        if (isPowerOfTwo(static_cast<int>(side * scale)) == wanted) return side;
    }
    return 8;
}

// A small picture of `scene`, made as a cross-fade makes its window-sized pictures; null when it cannot
// be made.
fern::RenderTexture* picture(fern::Scene* scene, int width, int height) {
    fern::RenderTexture* texture = fern::RenderTexture::create(
        width, height, fern::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!texture) return nullptr;
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

}  // namespace

void ProgramWarmUp::drawOnce() {
    fern::Director* director = fern::Director::getInstance();
    fern::Scene* scene = director->getRunningScene();
    if (!director->getOpenGLView() || !scene) return;
    const fern::Size window = director->getWinSize();
    const float scale = director->getContentScaleFactor();
    const int width = sideLike(window.width, scale);
    const int height = sideLike(window.height, scale);
    fern::RenderTexture* incoming = picture(scene, width, height);
    fern::RenderTexture* outgoing = incoming ? picture(scene, width, height) : nullptr;
    // The fade draws its layer onto the screen: the target takes the screen's formats.
    const bool screenIs565 = fern::GLViewImpl::_pixelFormat == host::GLLayer::kColorFormatRGB565;
    fern::RenderTexture* target = fern::RenderTexture::create(
        width, height,
        screenIs565 ? fern::Texture2D::PixelFormat::RGB565 : fern::Texture2D::PixelFormat::RGBA8888,
        fern::GLViewImpl::_depthFormat);
    fern::LayerColor* layer = fern::LayerColor::create(fern::Color4B(0, 0, 0, 0), width, height);
    if (!outgoing || !target || !layer) return;
    incoming->getSprite()->setBlendFunc(fern::BlendFunc{GL_ONE, GL_ONE});
    outgoing->getSprite()->setBlendFunc(fern::BlendFunc::BLEND_STRAIGHT);
    layer->addChild(incoming);
    layer->addChild(outgoing);
    fern::Renderer* renderer = director->getRenderer();
    target->beginWithClear(0, 0, 0, 0);
    layer->visit(renderer, fern::Mat4::IDENTITY, 0);
    target->end();
    renderer->render();
}
