#pragma once

#include <functional>

namespace fern_test {

// Drains the main queue until `done` answers true or `seconds` pass; answers `done`'s last answer.
bool runMainQueueUntil(const std::function<bool()>& done, double seconds = 10.0);

// Drains the main queue for `seconds`.
void runMainQueueFor(double seconds);

}  // namespace fern_test
