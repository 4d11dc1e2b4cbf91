#pragma once

#include "platform/ios/Application.h"

// The game's engine application: it picks the GL context attributes, fits the design canvas to the
// screen's shape, starts the first scene, and pauses and resumes the director and the audio with the
// application's activity.
class AppDelegate : public fern::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};
