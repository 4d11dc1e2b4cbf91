#include "base/Event.h"

namespace fern {

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

}  // namespace fern
