/*
 * Gives the mouse listener id its one definition and value.
 */
#include "base/EventListenerMouse.h"

namespace fern {

const std::string EventListenerMouse::LISTENER_ID = "__fn_mouse";

}  // namespace fern
