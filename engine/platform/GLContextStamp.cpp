/*
 * Keeps one process-wide number for the current GL context, 0 until the platform side sets it.
 */
#include "platform/GLContextStamp.h"

namespace fern {

namespace {

std::uint64_t s_currentContext = 0;

}  // namespace

std::uint64_t GLContextStamp::currentContext() {
    return s_currentContext;
}

void GLContextStamp::setCurrentContext(std::uint64_t context) {
    s_currentContext = context;
}

}  // namespace fern
