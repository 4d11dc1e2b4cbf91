/*
 * Builds an error's one-line text; `userInfo` is left out.
 */
#include "host/app/Error.h"

namespace host {

std::string Error::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription + "\"";
}

}  // namespace host
