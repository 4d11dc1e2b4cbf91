#include "game/AppDelegate.h"
#include "host/app/Application.h"
#include "host/app/RunLoop.h"
#include "host/views/TextRenderer.h"
#include "shell/ios/AppController.h"
#include "shell/ios/GameRunScript.h"
#include "shell/ios/ProgramHeap.h"
#include "shell/ios/ProgramWarmUp.h"

namespace {

// The engine application exists before main runs; constructing it registers it as the application.
AppDelegate s_sharedApplication;

}  // namespace

// Runs the game: the platform application with AppController as its delegate. "--frames N" ends the run
// after N frames and "--screenshots DIR" plays a scripted game and writes title.png, play.png and
// result.png there; "--log-first-frame" logs the clock once the first frame is drawn; "--log-frame-cpu"
// logs each frame's main-thread CPU time with what the game was doing; "--device NAME" picks the device
// profile.
int main(int argc, char* argv[]) {
    ProgramHeap::prepare();
    // The controller and the script live for the whole process, past the static objects' destruction.
    // Static pointers keep them reachable to the leak checker when the process ends.
    static AppController* const s_controller = new AppController();
    AppController& controller = *s_controller;
    const GameRunScript::Options options = GameRunScript::parseArguments(argc, argv);
    static GameRunScript* const s_script = new GameRunScript(options);
    GameRunScript& script = *s_script;
    // Posted now, run at the loop's first pass: after the launch has started the engine's display link.
    host::dispatchMain([&script] {
        script.start();
        // Posted from the queue, this runs at the loop's next pass, once the first frame is drawn: workers
        // started during the launch slow it down. The views' fonts start then, so the first screen with
        // text (the leaderboard, an alert) does not stall its frame on them, the heap grows ahead of the
        // first cross-fades, and the GL driver builds what the first cross-fade draws with. A quit waits
        // for neither worker.
        host::dispatchMain([] {
            host::TextRenderer::prepareInBackground();
            ProgramHeap::reserve();
            ProgramWarmUp::drawOnce();
        });
    });
    const int status = host::Application::shared().run(argc, argv, controller);
    if (controller.launchFailed()) return 1;
    if (!options.screenshotDirectory.empty() && !script.screenshotsWritten()) return 1;
    return status;
}
