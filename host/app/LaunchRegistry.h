#pragma once

namespace host {

// The host's process-wide objects, in the order they go back to their state at launch. Work still running
// on the operation queues is waited for first, so that nothing it does reaches a step already taken; the
// run loop's sources and queue go next, and the settings store after the objects that may still write it.
enum class LaunchStep {
    OPERATION_QUEUES,
    RUN_LOOP,
    CLOCK,
    APPLICATION,
    DEVICE,
    ALERTS,
    TEXT_LAYOUTS,
    TEXT_INPUT,
    GAME_CONTROLLERS,
    SCREEN,
    NAVIGATION_CATEGORY,
    NOTIFICATION_CENTER,
    USER_DEFAULTS,
    AUDIO_SESSION,
    IMAGE_CACHE,
    NETWORK_INTERFACES,
    REACHABILITY,
    TELEPHONY_NETWORK_INFO,
    DEVICE_IDENTITY,
    ANALYTICS,
    GAME_CENTER,
    MATCHMAKER,
    LOCAL_NOTIFICATIONS,
    MAIL_COMPOSER,
    AD_CLIENTS,
    COUNT,
};

// Where each process-wide object of the host puts the step that returns it to its state at launch, so
// that a program can give every test the process as a new one has it (the test programs' listener runs
// them all after each test; the game never does). An object registers its step from its own source file
// (LaunchStepRegistration); a step that nothing registered is skipped, as its object was never linked
// in. A step that needs the object's private members is a registration held as a private static member.
class LaunchRegistry {
public:
    using Function = void (*)();

    // Puts `function` at `step`; returns the function it replaces, null when there was none.
    static Function set(LaunchStep step, Function function);
    static Function get(LaunchStep step);
    // The one step, when registered.
    static void run(LaunchStep step);
    // Every registered step, in order.
    static void runAll();
};

// Registers a step when the program starts: one object at namespace scope in the object's source file.
struct LaunchStepRegistration {
    LaunchStepRegistration(LaunchStep step, LaunchRegistry::Function function) {
        LaunchRegistry::set(step, function);
    }
};

}  // namespace host
