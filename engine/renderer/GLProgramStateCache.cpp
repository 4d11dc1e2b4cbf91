#include "renderer/GLProgramStateCache.h"

#include <new>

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

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (GLProgramState* state = _glProgramStates.at(program)) return state;
    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    state->init(program);
    _glProgramStates.insert(program, state);
    state->release();
    return state;
}

}  // namespace fern
