#include "scene/TransitionCrossFade.h"

#include <GLES2/gl2ext.h>

#include <new>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "base/Log.h"
#include "scene/Layer.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"

namespace fern {

namespace {

// A window-sized picture of `scene`, centred, filled by this frame's render commands; null when no render
// texture can be made.
RenderTexture* snapshot(Scene* scene, const Size& size) {
    RenderTexture* texture =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                              Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!texture) return nullptr;
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

}  // namespace

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene) {
    return createWith(new (std::nothrow) TransitionCrossFade(), [&](TransitionCrossFade* transition) {
        return transition->initWithDuration(t, scene);
    });
}

void TransitionCrossFade::draw(Renderer*, const Mat4&, uint32_t) {}

void TransitionCrossFade::onEnter() {
    TransitionScene::onEnter();

    const Size size = getDirector()->getWinSize();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));

    RenderTexture* inTexture = snapshot(_inScene, size);
    RenderTexture* outTexture = inTexture ? snapshot(_outScene, size) : nullptr;
    if (!layer || !outTexture) {
        // Without the pictures there is nothing to fade; swap at once rather than stay on screen with
        // events off for good.
        log("TransitionCrossFade: the scenes cannot be pictured; changing scenes without a fade");
        finish();
        return;
    }

    Sprite* inSprite = inTexture->getSprite();
    Sprite* outSprite = outTexture->getSprite();
    inSprite->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    outSprite->setBlendFunc(BlendFunc::BLEND_STRAIGHT);

    layer->addChild(inTexture);
    layer->addChild(outTexture);

    inSprite->setOpacity(255);
    outSprite->setOpacity(255);

    outSprite->runAction(
        Sequence::create(FadeTo::create(_duration, 0),
                         CallFunc::create(this, static_cast<SEL_CallFunc>(&TransitionScene::hideOutShowIn)),
                         CallFunc::create(this, static_cast<SEL_CallFunc>(&TransitionScene::finish))));

    addChild(layer, 2, kSceneFade);
}

void TransitionCrossFade::onExit() {
    // Cleaned up as it goes: a fade cut short (the director reset, say) would otherwise stay with the
    // action manager, holding this transition and both scenes for good. A finished fade has nothing left.
    removeChildByTag(kSceneFade, true);
    TransitionScene::onExit();
}

}  // namespace fern
