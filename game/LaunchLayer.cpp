/*
 * Builds the introduction as three layers of one scene node: a white ground, the scrolling pages
 * and a menu with the start item. The scroll layer reports page changes back to this object, which
 * shows or hides the start item accordingly. Tapping that item runs the title scene.
 */
#include "game/LaunchLayer.h"

#include <new>
#include <string>

#include "base/Director.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "base/Types.h"
#include "base/__Array.h"
#include "game/BridgeFunctions.h"
#include "game/RQ_Menu.h"
#include "game/VisibleRect.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/MenuItem.h"
#include "scene/Sprite.h"
#include "text/Label.h"

namespace {

constexpr int kPageCount = 3;
// The page on which the start item shows.
constexpr int kStartPage = 2;
constexpr float kStartItemHeight = 120.0f;
constexpr int kMenuZOrder = 10;

}  // namespace

LaunchLayer* LaunchLayer::create() {
    return createWith(new (std::nothrow) LaunchLayer(), &LaunchLayer::init);
}

LaunchLayer::~LaunchLayer() = default;

bool LaunchLayer::init() {
    if (!WNLayer::init()) return false;

    addChild(fern::LayerColor::create(fern::Color4B::WHITE), -1);

    fern::__Array* pages = fern::__Array::createWithCapacity(kPageCount);
    // Picture names count from 1, loading-1.png to loading-3.png, while kStartPage counts from 0.
    for (int i = 1; i <= kPageCount; ++i) {
        const std::string file = fern::stringFormat("loading-%d.png", i);
        fern::Sprite* page = fern::Sprite::create(file);
        if (!page) {
            fern::log("LaunchLayer: no page picture \"%s\"", file.c_str());
            // One missing picture fails the whole layer, so create then returns null.
            return false;
        }
        pages->addObject(page);
    }
    WNScrollLayer* scroll = WNScrollLayer::create(pages);
    if (!scroll) return false;
    scroll->setDelegate(this);
    scroll->createPageDots("GrayDot.png", "RedDot.png");

    fern::Label* label = fern::Label::createWithSystemFont(
        "启动", "arial", 28, fern::Size(0, 0), fern::TextHAlignment::LEFT, fern::TextVAlignment::TOP);
    label->setColor(fern::Color3B::BLACK);
    // With the launch scene running, the title is pushed above it.
    auto* item = fern::MenuItemLabel::create(
        label, [](fern::Ref*) { fern::Director::getInstance()->runWithScene(RQ_Menu::createScene()); });
    const fern::Vec2 bottomCentre = getVisibleBottomCenter();
    item->setPosition(fern::Vec2(bottomCentre.x, bottomCentre.y + kStartItemHeight));
    item->setVisible(false);
    // The pointer must be set before a page change arrives, because onPageChanged uses it without
    // a null test.
    setStartItem(item);

    fern::Menu* menu = fern::Menu::create(item, nullptr);
    // With the menu at the origin, the item's position can be given directly in the layer's
    // coordinates.
    menu->setAnchorPoint(fern::Vec2::ZERO);
    menu->setPosition(fern::Vec2::ZERO);
    addChild(menu, kMenuZOrder);
    // The ground at -1 lies under the pages at 0, and the menu at 10 keeps the start item above
    // them.
    addChild(scroll, 0);
    return true;
}

void LaunchLayer::onPageChanged(int page) {
    // Swiping back from the last page hides the item again.
    startItem->setVisible(page == kStartPage);
    showUnsafeInterstitialAd();
}
