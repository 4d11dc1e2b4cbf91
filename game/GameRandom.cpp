/*
 * Sends each draw through a replaceable function and falls back to the system's generator while
 * none is set.
 */
#include "game/GameRandom.h"

#include <cstdlib>
#include <utility>

#include "base/ResetRegistry.h"

namespace {

// Built on first use, so it is ready even when another file's static initialiser calls in.
std::function<uint32_t()>& arc4randomSource() {
    static std::function<uint32_t()> source;
    return source;
}

std::function<int()>& randSource() {
    static std::function<int()> source;
    return source;
}

// A new process draws from the system's sources, the C library's one unseeded.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::GAME_RANDOM, [] {
    arc4randomSource() = nullptr;
    randSource() = nullptr;
    // The C standard gives an unseeded rand the sequence of seed 1, so this restarts it.
    std::srand(1);
});

}  // namespace

uint32_t gameArc4random() {
    return arc4randomSource() ? arc4randomSource()() : arc4random();
}

int gameRand() {
    return randSource() ? randSource()() : std::rand();
}

void setGameArc4random(std::function<uint32_t()> source) {
    arc4randomSource() = std::move(source);
}

void setGameRand(std::function<int()> source) {
    randSource() = std::move(source);
}
