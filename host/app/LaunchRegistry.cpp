#include "host/app/LaunchRegistry.h"

namespace host {

namespace {

constexpr int kStepCount = static_cast<int>(LaunchStep::COUNT);

// Filled by static initialisers of other files, so it must need no initialiser of its own.
LaunchRegistry::Function s_steps[kStepCount] = {};

bool isStep(LaunchStep step) {
    const int index = static_cast<int>(step);
    return index >= 0 && index < kStepCount;
}

}  // namespace

LaunchRegistry::Function LaunchRegistry::set(LaunchStep step, Function function) {
    if (!isStep(step)) return nullptr;
    Function previous = s_steps[static_cast<int>(step)];
    s_steps[static_cast<int>(step)] = function;
    return previous;
}

LaunchRegistry::Function LaunchRegistry::get(LaunchStep step) {
    return isStep(step) ? s_steps[static_cast<int>(step)] : nullptr;
}

void LaunchRegistry::run(LaunchStep step) {
    if (Function function = get(step)) function();
}

void LaunchRegistry::runAll() {
    for (int index = 0; index < kStepCount; ++index) run(static_cast<LaunchStep>(index));
}

}  // namespace host
