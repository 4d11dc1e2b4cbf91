/*
 * Holds one process-wide table of extension entry points, all null at first and replaced whole by
 * each set.
 */
#include "platform/GLExtensionFunctions.h"

namespace fern {
namespace GL {
namespace {

GLExtensionFunctions s_extensions;

}  // namespace

const GLExtensionFunctions& extensions() {
    return s_extensions;
}

void setExtensions(const GLExtensionFunctions& functions) {
    s_extensions = functions;
}

}  // namespace GL
}  // namespace fern
