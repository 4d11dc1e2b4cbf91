/*
 * Keeps one program state for each program in a singleton, made on first use and deleted at its
 * step of the director's reset, so that users of a program share its uniform and attribute values.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "base/ResetRegistry.h"
#include "renderer/GLProgramState.h"

namespace fern {

namespace {
GLProgramStateCache* s_sharedGLProgramStateCache = nullptr;
}  // namespace

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_sharedGLProgramStateCache) s_sharedGLProgramStateCache = new (std::nothrow) GLProgramStateCache();
    return s_sharedGLProgramStateCache;
}

void GLProgramStateCache::destroyInstance() {
    delete s_sharedGLProgramStateCache;
    s_sharedGLProgramStateCache = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::GL_PROGRAM_STATE_CACHE,
                                        &GLProgramStateCache::destroyInstance);
}  // namespace

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (GLProgramState* state = _glProgramStates.at(program)) return state;
    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    state->init(program);
    // The insert has to come before the release: the map takes its own reference, and releasing
    // first would drop the only one and destroy the state.
    _glProgramStates.insert(program, state);
    state->release();
    return state;
}

}  // namespace fern
