#pragma once

namespace fern {

// The process-wide caches and singletons that the director's reset lets go of, in the order it lets go
// of them. Frames and animations hold textures and programs, so they go before the program caches; the
// GL state cache is forgotten before the default render state goes.
enum class ResetStep {
    FONT_FNT_CACHE,
    FREETYPE,
    DRAW_PRIMITIVES,
    ANIMATION_CACHE,
    SPRITE_FRAME_CACHE,
    GL_PROGRAM_CACHE,
    GL_PROGRAM_STATE_CACHE,
    FILE_UTILS,
    ASYNC_TASK_POOL,
    USER_DEFAULT,
    GL_STATE_CACHE,
    RENDER_STATE,
    COUNT,
};

// The process-wide objects of the engine and of the layers above it (the game, the promotion layer and
// the shell, which all reach this file), in the order they go back to their state at launch. The product
// never runs these steps: a program that wants each test to start from the process as a new one has it
// runs them all after each test (the test programs' listener does), and then the host's, which have a
// registry of their own (host/app/LaunchRegistry.h) as the engine cannot reach the host. The objects of
// the layers above go first, while the director and the host they may still use are there; then the
// director (ended and purged), what still waits in the autorelease pool (sound sources among it, so
// before the sound engine), and the engine's other objects.
enum class LaunchStep {
    GAME_KIT_HELPER,
    QV_LOCAL_NOTIFICATION_CENTER,
    QV_AD_MANAGER,
    QV_AD_COMMON,
    QV_AD_DEVICE_HELPER,
    QV_INTERFACE,
    QV_SETTINGS,
    GAME_STATE,
    GAME_RANDOM,
    VISIBLE_RECT,
    DIRECTOR,
    AUTORELEASE_POOL,
    DIRECTOR_CALLER,
    GL_VIEW,
    GL_VIEW_IMPL,
    GAME_CONTROLLER_OBSERVER,
    ACCELEROMETER,
    SCRIPT_ENGINE,
    DEFAULT_PIXEL_FORMAT,
    GL_LIVE_BUFFERS,
    FILE_UTILS,
    USER_DEFAULT,
    LEGACY_NOTIFICATION_CENTER,
    SIMPLE_AUDIO_ENGINE,
    AUDIO_MANAGER,
    MIXER_RATE,
    AUDIO_INTERRUPTION,
    COUNT,
};

// Where each object puts its step, so that the steps run in their fixed order without the caller
// knowing the objects' classes. An object registers from its own source file (StepRegistration); a step
// that nothing registered is skipped, as its object was never linked in. A step that needs the object's
// private members is a registration held as a private static member of its class.
template <typename Step>
class StepRegistry {
public:
    using Function = void (*)();

    // Puts `function` at `step`; returns the function it replaces, null when there was none.
    static Function set(Step step, Function function) {
        if (!isStep(step)) return nullptr;
        Function previous = s_steps[index(step)];
        s_steps[index(step)] = function;
        return previous;
    }
    static Function get(Step step) { return isStep(step) ? s_steps[index(step)] : nullptr; }
    // The one step, when registered.
    static void run(Step step) {
        if (Function function = get(step)) function();
    }
    // Every registered step, in order.
    static void runAll() {
        for (int i = 0; i < kCount; ++i) run(static_cast<Step>(i));
    }

private:
    static constexpr int kCount = static_cast<int>(Step::COUNT);

    static constexpr int index(Step step) { return static_cast<int>(step); }
    static constexpr bool isStep(Step step) { return index(step) >= 0 && index(step) < kCount; }

    // Filled by static initialisers of other files, so it must need no initialiser of its own.
    static inline Function s_steps[kCount] = {};
};

// Registers a step when the program starts: one object at namespace scope in the object's source file.
template <typename Step>
struct StepRegistration {
    StepRegistration(Step step, typename StepRegistry<Step>::Function function) {
        StepRegistry<Step>::set(step, function);
    }
};

using ResetRegistry = StepRegistry<ResetStep>;
using ResetStepRegistration = StepRegistration<ResetStep>;
using LaunchRegistry = StepRegistry<LaunchStep>;
using LaunchStepRegistration = StepRegistration<LaunchStep>;

}  // namespace fern
