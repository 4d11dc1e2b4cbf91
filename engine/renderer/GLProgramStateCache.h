#pragma once

#include "base/Map.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace fern {

// One shared program state per program.
class GLProgramStateCache {
public:
    // Made on first use; null when allocation fails.
    static GLProgramStateCache* getInstance();
    // Releases every shared state.
    static void destroyInstance();

    // The program's shared state, made on first request. The cache holds its only reference: callers that
    // keep it retain it.
    GLProgramState* getGLProgramState(GLProgram* program);

private:
    GLProgramStateCache() = default;

    Map<GLProgram*, GLProgramState*> _glProgramStates;
};

}  // namespace fern
