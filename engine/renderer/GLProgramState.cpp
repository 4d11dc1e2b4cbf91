#include "renderer/GLProgramState.h"

#include <unordered_map>

#include "renderer/GLProgram.h"

namespace fern {

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glProgram) {
    if (!glProgram) return nullptr;
    // Kept for the life of the process, holding the only reference to each state.
    static auto* sharedStates = new std::unordered_map<GLProgram*, GLProgramState*>();
    GLProgramState*& state = (*sharedStates)[glProgram];
    if (!state) {
        state = new GLProgramState();
        state->init(glProgram);
    }
    return state;
}

GLProgramState::~GLProgramState() {
    if (_glProgram) _glProgram->release();
}

bool GLProgramState::init(GLProgram* glProgram) {
    glProgram->retain();
    if (_glProgram) _glProgram->release();
    _glProgram = glProgram;
    return true;
}

}  // namespace fern
