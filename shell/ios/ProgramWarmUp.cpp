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

// Points a side: the formats and the ways of drawing matter to the driver, not the size.
constexpr int kSide = 8;

// A small picture of `scene`, made as a cross-fade makes its pictures; null when it cannot be made.
fern::RenderTexture* picture(fern::Scene* scene) {
    fern::RenderTexture* texture = fern::RenderTexture::create(
        kSide, kSide, fern::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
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
    fern::RenderTexture* incoming = picture(scene);
    fern::RenderTexture* outgoing = incoming ? picture(scene) : nullptr;
    // The fade draws its layer onto the screen: the target takes the screen's formats.
    const bool screenIs565 = fern::GLViewImpl::_pixelFormat == host::GLLayer::kColorFormatRGB565;
    fern::RenderTexture* target = fern::RenderTexture::create(
        kSide, kSide,
        screenIs565 ? fern::Texture2D::PixelFormat::RGB565 : fern::Texture2D::PixelFormat::RGBA8888,
        fern::GLViewImpl::_depthFormat);
    fern::LayerColor* layer = fern::LayerColor::create(fern::Color4B(0, 0, 0, 0), kSide, kSide);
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
