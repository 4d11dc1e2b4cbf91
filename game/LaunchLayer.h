#pragma once

#include "game/WNLayer.h"
#include "game/WNScrollLayer.h"

namespace fern {
class MenuItemLabel;
}

// The three-page introduction shown before the title: pages swiped on a white ground with page dots, a
// start item on the third page that leads to the title, and an interstitial asked on every settled page.
class LaunchLayer : public WNLayer, public WNScrollLayerDelegate {
public:
    // Null when initialisation fails.
    static LaunchLayer* create();

    ~LaunchLayer() override;

    bool init() override;

    virtual fern::MenuItemLabel* getStartItem() const { return startItem; }
    virtual void setStartItem(fern::MenuItemLabel* item) { startItem = item; }
    // Shows the start item on the third page only, and asks for an interstitial.
    void onPageChanged(int page) override;

protected:
    // Not retained: the menu holds it.
    fern::MenuItemLabel* startItem = nullptr;
};
