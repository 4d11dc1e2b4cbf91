#pragma once

namespace host {
class GLContext;
}

namespace fern {

// Makes `context` the current GL context (none for null) and hands the entry points of its extensions, and
// its number for the stamps of GL objects, to the renderer, which never asks the platform for them itself.
// False (logged) when the platform refuses; the renderer then gets the entry points of whatever context is
// current.
bool makeGLContextCurrent(host::GLContext* context);

}  // namespace fern
