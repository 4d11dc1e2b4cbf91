/*
 * Defines the listener id string for controller events, shared program-wide.
 */
#include "base/EventListenerController.h"

namespace fern {

const std::string EventListenerController::LISTENER_ID = "__fn_controller";

}  // namespace fern
