/*
 * Defines the listener id string for focus events, shared program-wide.
 */
#include "base/EventListenerFocus.h"

namespace fern {

const std::string EventListenerFocus::LISTENER_ID = "__fn_focus_event";

}  // namespace fern
