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

// Where each cache puts the function that empties it, so that the director can empty them all in their
// fixed order without knowing their classes. A cache registers from its own source file
// (ResetStepRegistration); a step that nothing registered is skipped, as its cache was never linked in.
class ResetRegistry {
public:
    using Function = void (*)();

    // Puts `function` at `step`; returns the function it replaces, null when there was none.
    static Function set(ResetStep step, Function function);
    static Function get(ResetStep step);
    // The one step, when registered.
    static void run(ResetStep step);
    // Every registered step, in order.
    static void runAll();
};

// Registers a step when the program starts: one object at namespace scope in the cache's source file.
struct ResetStepRegistration {
    ResetStepRegistration(ResetStep step, ResetRegistry::Function function) {
        ResetRegistry::set(step, function);
    }
};

}  // namespace fern
