#pragma once

// A start-time sequence of prompts, only once the store review is over: a video-ad offer when the
// remote parameter "BeginVideoPush" is on, the rating prompt while "MAJIA_First" is set, then the
// update prompt. The prompts do not wait for one another.
class QVStartLogic {
public:
    static void start();
};
