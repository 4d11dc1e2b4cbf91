#include "base/ResetRegistry.h"

namespace fern {

namespace {

constexpr int kStepCount = static_cast<int>(ResetStep::COUNT);

// Filled by static initialisers of other files, so it must need no initialiser of its own.
ResetRegistry::Function s_steps[kStepCount] = {};

bool isStep(ResetStep step) {
    const int index = static_cast<int>(step);
    return index >= 0 && index < kStepCount;
}

}  // namespace

ResetRegistry::Function ResetRegistry::set(ResetStep step, Function function) {
    if (!isStep(step)) return nullptr;
    Function previous = s_steps[static_cast<int>(step)];
    s_steps[static_cast<int>(step)] = function;
    return previous;
}

ResetRegistry::Function ResetRegistry::get(ResetStep step) {
    return isStep(step) ? s_steps[static_cast<int>(step)] : nullptr;
}

void ResetRegistry::run(ResetStep step) {
    if (Function function = get(step)) function();
}

void ResetRegistry::runAll() {
    for (int index = 0; index < kStepCount; ++index) run(static_cast<ResetStep>(index));
}

}  // namespace fern
