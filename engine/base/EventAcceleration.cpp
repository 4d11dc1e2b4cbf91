#include "base/EventAcceleration.h"

namespace fern {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

}  // namespace fern
