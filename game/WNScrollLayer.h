#pragma once

#include <string>

#include "math/Vec2.h"
#include "scene/Layer.h"
#include "ui/ScrollView.h"

namespace fern {
class __Array;
class Sprite;
}  // namespace fern

// Told of every page the paged scroll layer settles on.
class WNScrollLayerDelegate {
public:
    virtual void onPageChanged(int page) = 0;

protected:
    // Never deleted through this interface.
    ~WNScrollLayerDelegate() = default;
};

// A row of full-screen pages shown one at a time: a horizontal swipe of more than 50 points turns to the
// next or previous page. Page dots mark the current page. In loop mode the pages follow the finger and wrap
// around through copies of the last and first page placed before and after the row.
class WNScrollLayer : public fern::Layer, public fern::extension::ScrollViewDelegate {
public:
    // The pages must be sprites (and so must their children), at least one of them. Null when they are not.
    static WNScrollLayer* create(fern::__Array* pages);

    WNScrollLayer();
    ~WNScrollLayer() override;

    virtual WNScrollLayerDelegate* getDelegate() const { return delegate; }
    // Not retained.
    virtual void setDelegate(WNScrollLayerDelegate* newDelegate) { delegate = newDelegate; }
    virtual int getCurrentPage() const { return currentPage; }
    virtual bool isLoopEnabled() const { return loopEnabled; }
    virtual void setLoopEnabled(bool enabled) { loopEnabled = enabled; }
    virtual fern::__Array* getPageDots() const { return pageDots; }
    // Retains the new array and releases the old one.
    virtual void setPageDots(fern::__Array* dots);
    // Loop mode's wrap-around: reaching a copy at either end jumps to the real page it copies.
    void scrollViewDidScroll(fern::extension::ScrollView* view) override;
    void scrollViewDidZoom(fern::extension::ScrollView* view) override;
    virtual bool initWithArray(fern::__Array* pagesArray);

    // One dot a page, 40 points apart and 40 above the visible bottom centre, on top of the pages.
    void createPageDots(const std::string& dot, const std::string& currentDot);
    // Ignored unless `page` is a real page.
    void setCurrentPage(int page, bool animated);
    // Moves the row to the current page and tells the delegate, also when the page did not change.
    void scrollToCurrentPage(bool animated);
    // One page on after a swipe of `dx` points (leftward shows the next page), and the dots follow.
    void turnPage(float dx);
    // A new sprite of the page's frame with new sprites of its children's frames.
    fern::Sprite* copyPageNode(fern::Sprite* page);

    bool onTouchBegan(fern::Touch* touch, fern::Event* event) override;
    void onTouchMoved(fern::Touch* touch, fern::Event* event) override;
    void onTouchEnded(fern::Touch* touch, fern::Event* event) override;
    void onTouchCancelled(fern::Touch* touch, fern::Event* event) override;
    void onEnter() override;
    void onExit() override;

protected:
    int pageCount() const;
    float pageWidth() const;
    static fern::Vec2 touchPoint(fern::Touch* touch);

    WNScrollLayerDelegate* delegate = nullptr;
    // -1 and the page count stand for the copies at the two ends, in loop mode only.
    int currentPage = -1;
    bool loopEnabled = false;
    fern::__Array* pageDots = nullptr;
    std::string dotImage;
    std::string currentDotImage;
    fern::__Array* pages = nullptr;
    // The copy of the last page, the pages, the copy of the first page.
    fern::__Array* loopPages = nullptr;
    fern::extension::ScrollView* scrollView = nullptr;
    fern::Vec2 touchStart;
    float offsetAtTouchStart = 0.0f;
};
