/*
 * Runs the callback held by the command, if one is set.
 */
#include "renderer/CustomCommand.h"

namespace fern {

void CustomCommand::execute() const {
    if (func) func();
}

}  // namespace fern
