#pragma once

#include "platform/ApplicationProtocol.h"

namespace fern {

// The process's single application object. The game derives its delegate from it and defines exactly one
// instance, which registers itself on construction.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    // The registered application; null before one is constructed.
    static Application* getInstance();

    // Launches the game and, when the launch succeeds, starts the display link. Answers 0 either way.
    int run();

    void setAnimationInterval(float interval) override;
    LanguageType getCurrentLanguage() override;
    // The same static buffer on every call.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    bool openURL(const std::string& url) override;

    // Called after a rotation with the view's new size.
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight) {}
};

}  // namespace fern
