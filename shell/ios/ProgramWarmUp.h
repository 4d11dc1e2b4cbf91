#pragma once

// The GL driver builds the code of a program for each way it first draws with it (its blending, how it
// samples its texture, the target's formats), and a software driver takes milliseconds for each, inside
// the frame that first draws that way. The first cross-fade draws in ways the title scene never does: its
// clear colour layer, and its two window-sized pictures sampled unfiltered and blended as the fade blends
// them. Drawn once into a small target after the first frame, these cost their building there, and the
// fade's first frame builds nothing.
class ProgramWarmUp {
public:
    // Draws a cross-fade in miniature: the running scene pictured twice into small render textures, and
    // both pictures blended over a clear colour layer, the way a fade shows them, into a small target
    // with the screen's formats; then drops it all. Main thread, with the engine's GL view current,
    // between two frames (it renders on its own). Does nothing before the engine has a GL view and a
    // running scene.
    static void drawOnce();
};
