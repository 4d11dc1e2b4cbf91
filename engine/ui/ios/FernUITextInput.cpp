/*
 * Computes the text inset shared by both native controls.
 */
#include "ui/ios/FernUITextInput.h"

#include "base/Director.h"
#include "platform/GLView.h"

host::Rect FernUITextInputInsetRect(const host::Rect& bounds) {
    constexpr double kInsetDesignPoints = 5;
    double inset = kInsetDesignPoints;
    if (fern::GLView* glView = fern::Director::getInstance()->getOpenGLView()) {
        // With a view scale of 1.5 and a content scale of 3 the inset is 5 * 1.5 / 3 = 2.5; with
        // no GL view it stays 5.
        inset = kInsetDesignPoints * glView->getScaleX() / glView->getContentScaleFactor();
    }
    return {{bounds.origin.x + inset, bounds.origin.y + inset},
            {bounds.size.width - 2 * inset, bounds.size.height - 2 * inset}};
}
