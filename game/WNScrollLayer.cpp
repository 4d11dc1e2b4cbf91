/*
 * Lays the pages out as one horizontal row inside a scroll view and moves that row by hand: the
 * scroll view's own touch handling is off, and the layer's touch handlers drag the row or turn a
 * page. scrollToCurrentPage converts the page index into a scroll offset. The scroll view reports
 * movement back to scrollViewDidScroll, which replaces an end copy with the real page. Scrolling
 * needs a successful initWithArray first, because scrollView and loopPages are used without a null
 * test.
 */
#include "game/WNScrollLayer.h"

#include <cmath>
#include <new>

#include "actions/Action.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "base/__Array.h"
#include "game/VisibleRect.h"
#include "scene/Sprite.h"

using fern::__Array;
using fern::Sprite;
using fern::Vec2;

namespace {

// A swipe turns the page only when it is longer than this, in points.
constexpr float kSwipeThreshold = 50.0f;
constexpr float kDotSpacing = 40.0f;
constexpr float kDotHeight = 40.0f;
constexpr int kDotZOrder = 100;

// The cast is unchecked, so the array must hold sprites and the index must be in range. An array
// given to setPageDots is not tested and has to meet this rule by itself.
Sprite* spriteAt(__Array* array, int64_t index) {
    return static_cast<Sprite*>(array->data->objects[index]);
}

// A null or empty array also answers false, so once this has passed, index 0 and index count - 1
// both exist.
bool allSprites(__Array* array) {
    if (!array || array->data->count == 0) return false;
    for (int64_t i = 0; i < array->data->count; ++i) {
        if (!dynamic_cast<Sprite*>(array->data->objects[i])) return false;
    }
    return true;
}

}  // namespace

WNScrollLayer* WNScrollLayer::create(__Array* pages) {
    return createWith(new (std::nothrow) WNScrollLayer(),
                      [&](WNScrollLayer* layer) { return layer->initWithArray(pages); });
}

WNScrollLayer::WNScrollLayer() = default;

// The layer holds one reference to each array. A failed initWithArray can leave some of them
// unset, hence the tests.
WNScrollLayer::~WNScrollLayer() {
    if (pages) pages->release();
    if (loopPages) loopPages->release();
    if (pageDots) pageDots->release();
}

bool WNScrollLayer::initWithArray(__Array* pagesArray) {
    if (!Layer::init()) return false;
    // The copies at the ends need a first and a last page to copy.
    if (!allSprites(pagesArray)) {
        fern::log("WNScrollLayer: the pages must be one sprite or more");
        return false;
    }

    const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
    fern::Layer* container = fern::Layer::create();

    // Stored before the copies are made because pageCount reads it. If a later step fails, the
    // destructor gives the reference back.
    pagesArray->retain();
    pages = pagesArray;
    loopPages = new __Array();
    loopPages->initWithCapacity(pagesArray->data->count + 2);

    const int count = pageCount();
    Sprite* lastCopy = copyPageNode(spriteAt(pages, count - 1));
    Sprite* firstCopy = copyPageNode(spriteAt(pages, 0));
    if (!lastCopy || !firstCopy) {
        fern::log("WNScrollLayer: a page could not be copied");
        return false;
    }
    loopPages->addObject(lastCopy);
    loopPages->addObjectsFromArray(pages);
    loopPages->addObject(firstCopy);
    const int64_t slots = loopPages->data->count;
    for (int64_t j = 0; j < slots; ++j) {
        Sprite* page = spriteAt(loopPages, j);
        // Slot j is centred half a page past its left edge: with pages 320 wide, slot 0 sits at x
        // 160 and slot 2 at 800. Three pages make five slots, with the real pages in slots 1 to 3.
        page->setPosition(Vec2((static_cast<float>(j) + 0.5f) * visible.width, visible.height / 2));
        container->addChild(page);
    }

    scrollView = fern::extension::ScrollView::create(visible, container);
    scrollView->setContentOffset(Vec2::ZERO, false);
    scrollView->setTouchEnabled(false);
    // Attached after the first offset is set, so that step cannot reach scrollViewDidScroll, where
    // an offset at the visible origin means the copy of the last page.
    scrollView->setDelegate(this);
    scrollView->setDirection(fern::extension::ScrollView::Direction::HORIZONTAL);
    scrollView->setContentSize(fern::Size(visible.width * static_cast<float>(slots), visible.height));
    addChild(scrollView);

    currentPage = 0;
    // Skips the copy in slot 0. Through create no page delegate is set yet, so this first page is
    // not announced.
    scrollToCurrentPage(false);

    auto* listener = fern::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](fern::Touch* touch, fern::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](fern::Touch* touch, fern::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](fern::Touch* touch, fern::Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](fern::Touch* touch, fern::Event* event) {
        onTouchCancelled(touch, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Counts the real pages without the two copies. It is 0 until the pages are set, and
// setCurrentPage then refuses every index.
int WNScrollLayer::pageCount() const {
    return pages ? static_cast<int>(pages->data->count) : 0;
}

float WNScrollLayer::pageWidth() const {
    return scrollView->getViewSize().width;
}

Vec2 WNScrollLayer::touchPoint(fern::Touch* touch) {
    return fern::Director::getInstance()->convertToGL(touch->getLocationInView());
}

void WNScrollLayer::setPageDots(__Array* dots) {
    if (dots == pageDots) return;
    // Retaining first keeps the new array alive even if the old one held the last reference to it.
    if (dots) dots->retain();
    if (pageDots) pageDots->release();
    pageDots = dots;
}

void WNScrollLayer::scrollViewDidScroll(fern::extension::ScrollView* view) {
    const float x = view->getContentOffset().x;
    const float originX = fern::Director::getInstance()->getVisibleOrigin().x;
    const int64_t slots = loopPages->data->count;
    // Exact float comparison works here because both ends match what scrollToCurrentPage computes
    // for page -1 and for page pageCount(). Change that formula and this one together, or the wrap
    // no longer triggers. The jump is not animated, so the swap from copy to real page does not
    // show as a scroll.
    if (x == originX) {
        fern::log("滑到第一页");
        setCurrentPage(pageCount() - 1, false);
    } else if (x == originX - pageWidth() * static_cast<float>(slots - 1)) {
        fern::log("滑到最后一页");
        if (pageCount() > 0) {
            currentPage = 0;
            scrollToCurrentPage(false);
        }
    }
}

void WNScrollLayer::scrollViewDidZoom(fern::extension::ScrollView*) {}

void WNScrollLayer::createPageDots(const std::string& dot, const std::string& currentDot) {
    // Kept because turnPage sets these images again at each turn.
    dotImage = dot;
    currentDotImage = currentDot;
    const Vec2 bottomCentre = getVisibleBottomCenter();
    const int count = pageCount();
    __Array* dots = __Array::createWithCapacity(count);
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::create(i == currentPage ? currentDotImage : dotImage);
        if (!sprite) {
            fern::log("WNScrollLayer: no page dot image \"%s\"",
                      (i == currentPage ? currentDotImage : dotImage).c_str());
            return;
        }
        // Centres the dots around zero: three dots get steps -1, 0 and 1, four get -1.5, -0.5, 0.5
        // and 1.5, which is 60 and 20 points either side.
        const float step = static_cast<float>(i) - static_cast<float>(count - 1) / 2;
        sprite->setPosition(Vec2(bottomCentre.x + step * kDotSpacing, bottomCentre.y + kDotHeight));
        addChild(sprite, kDotZOrder);
        dots->addObject(sprite);
    }
    setPageDots(dots);
}

void WNScrollLayer::setCurrentPage(int page, bool animated) {
    if (page < 0 || page > pageCount() - 1) return;
    currentPage = page;
    scrollToCurrentPage(animated);
}

void WNScrollLayer::scrollToCurrentPage(bool animated) {
    const float originX = fern::Director::getInstance()->getVisibleOrigin().x;
    // The + 1 allows for the leading copy. With pages 320 wide and the origin at 0, page 0 gives
    // -320, page 2 gives -960 and page -1 gives 0.
    const Vec2 offset(originX - pageWidth() * static_cast<float>(currentPage + 1), 0);
    scrollView->setContentOffset(offset, animated);
    // Landing on a copy is not announced; the jump to the real page calls this again and is.
    if (delegate && currentPage >= 0 && currentPage < pageCount()) delegate->onPageChanged(currentPage);
}

void WNScrollLayer::turnPage(float dx) {
    currentPage += dx < 0 ? 1 : -1;
    // With three pages, a leftward swipe on page 2 gives 3. Loop mode keeps it, which scrolls to
    // the copy of the first page; otherwise it falls back to 2.
    if (currentPage < 0) currentPage = loopEnabled ? -1 : 0;
    if (currentPage > pageCount() - 1) currentPage = loopEnabled ? pageCount() : pageCount() - 1;
    if (pageDots) {
        for (int64_t i = 0; i < pageDots->data->count; ++i) {
            spriteAt(pageDots, i)->setTexture(i == currentPage ? currentDotImage : dotImage);
        }
    }
    scrollToCurrentPage(true);
}

// Goes one level deep and keeps each child's position, z-order and tag. The page's own position is
// left for initWithArray to set. Children that are not sprites or cannot be copied are skipped,
// while a page that cannot be copied gives null and makes initWithArray fail.
Sprite* WNScrollLayer::copyPageNode(Sprite* page) {
    Sprite* copy = Sprite::createWithSpriteFrame(page->getSpriteFrame());
    if (!copy) return nullptr;
    for (fern::Node* node : page->getChildren()) {
        auto* child = dynamic_cast<Sprite*>(node);
        if (!child) continue;
        Sprite* childCopy = Sprite::createWithSpriteFrame(child->getSpriteFrame());
        if (!childCopy) continue;
        childCopy->setPosition(child->getPosition());
        copy->addChild(childCopy, child->getLocalZOrder(), child->getTag());
        // Only an action tagged 0 is carried over, as a clone, since the original belongs to the
        // child it runs on.
        if (fern::Action* action = child->getActionByTag(0)) childCopy->runAction(action->clone());
    }
    return copy;
}

bool WNScrollLayer::onTouchBegan(fern::Touch* touch, fern::Event*) {
    touchStart = touchPoint(touch);
    offsetAtTouchStart = scrollView->getContentOffset().x;
    return true;
}

void WNScrollLayer::onTouchMoved(fern::Touch* touch, fern::Event*) {
    if (!loopEnabled) return;
    const Vec2 point = touchPoint(touch);
    // Measured from the start of the touch, not added up move by move: an offset of -320 and a
    // finger going from x 200 to 150 give -370.
    scrollView->setContentOffset(Vec2(offsetAtTouchStart + point.x - touchStart.x, 0), false);
}

void WNScrollLayer::onTouchEnded(fern::Touch* touch, fern::Event*) {
    const float dx = touchPoint(touch).x - touchStart.x;
    if (std::fabs(dx) > kSwipeThreshold) turnPage(dx);
}

void WNScrollLayer::onTouchCancelled(fern::Touch*, fern::Event*) {}

void WNScrollLayer::onEnter() {
    Node::onEnter();
}

void WNScrollLayer::onExit() {
    Node::onExit();
}
