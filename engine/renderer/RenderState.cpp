/*
 * Keeps a record of the GL blending, culling and depth switches in one shared default block, and
 * touches the context only where that record disagrees with what is wanted. Binding a render state
 * gathers the bits of its own block and its ancestors' blocks, puts other changed switches back to
 * their defaults, then applies the blocks from the root down, so the nearest one wins. Code
 * elsewhere that changes these switches in GL must write the same value to the default block, or
 * later comparisons go wrong. RenderState::initialize must run before any bind or restore, which
 * dereference that block untested.
 */
#include "renderer/RenderState.h"

#include <new>

#include "base/ResetRegistry.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace fern {

RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

namespace {

// The order in which switches are restored and applied.
constexpr uint64_t kApplyOrder[] = {
    RenderState::StateBlock::RS_BLEND,       RenderState::StateBlock::RS_BLEND_FUNC,
    RenderState::StateBlock::RS_CULL_FACE,   RenderState::StateBlock::RS_CULL_FACE_SIDE,
    RenderState::StateBlock::RS_FRONT_FACE,  RenderState::StateBlock::RS_DEPTH_TEST,
    RenderState::StateBlock::RS_DEPTH_WRITE, RenderState::StateBlock::RS_DEPTH_FUNC,
};

void enableOrDisable(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

// ---- StateBlock

RenderState::StateBlock* RenderState::StateBlock::create() {
    return createWith(new (std::nothrow) StateBlock());
}

// Clears as well as sets, so a switch put back to its default stops counting as changed: from a
// fresh block, setCullFace(true) gives bits 4 and setCullFace(false) gives 0 again.
void RenderState::StateBlock::setBit(uint64_t bit, bool differsFromDefault) {
    if (differsFromDefault) {
        _bits |= bit;
    } else {
        _bits &= ~bit;
    }
}

void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    // Blending is on by default, so the bit marks it being turned off; the depth test works the
    // same way.
    setBit(RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendSrc(GLenum blendSrc) {
    _blendSrc = blendSrc;
    // Both factors share one bit, which clears only when the pair is GL_ONE, GL_ZERO again;
    // resetting one factor while the other still differs keeps it set.
    setBit(RS_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setBlendDst(GLenum blendDst) {
    _blendDst = blendDst;
    setBit(RS_BLEND_FUNC, _blendSrc != GL_ONE || _blendDst != GL_ZERO);
}

void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    setBit(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(GLenum side) {
    _cullFaceSide = side;
    setBit(RS_CULL_FACE_SIDE, side != GL_BACK);
}

void RenderState::StateBlock::setFrontFace(GLenum winding) {
    _frontFace = winding;
    setBit(RS_FRONT_FACE, winding != GL_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    setBit(RS_DEPTH_TEST, !enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    setBit(RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum func) {
    _depthFunction = func;
    setBit(RS_DEPTH_FUNC, func != GL_LESS);
}

void RenderState::StateBlock::restoreOne(uint64_t bit) {
    StateBlock* d = _defaultState;
    switch (bit) {
        case RS_BLEND:
            glEnable(GL_BLEND);
            d->_blendEnabled = true;
            break;
        case RS_BLEND_FUNC:
            GL::blendFunc(GL_ONE, GL_ZERO);
            d->_blendSrc = GL_ONE;
            d->_blendDst = GL_ZERO;
            break;
        case RS_CULL_FACE:
            glDisable(GL_CULL_FACE);
            d->_cullFaceEnabled = false;
            break;
        case RS_CULL_FACE_SIDE:
            glCullFace(GL_BACK);
            d->_cullFaceSide = GL_BACK;
            break;
        case RS_FRONT_FACE:
            glFrontFace(GL_CCW);
            d->_frontFace = GL_CCW;
            break;
        case RS_DEPTH_TEST:
            glEnable(GL_DEPTH_TEST);
            d->_depthTestEnabled = true;
            break;
        case RS_DEPTH_WRITE:
            glDepthMask(GL_FALSE);
            d->_depthWriteEnabled = false;
            break;
        case RS_DEPTH_FUNC:
            glDepthFunc(GL_LESS);
            d->_depthFunction = GL_LESS;
            break;
    }
    // The bit goes together with the value, so the next restore passes over this switch.
    d->_bits &= ~bit;
}

void RenderState::StateBlock::restore(uint64_t overrideBits) {
    // With bits 5 (blend and cull face) and an override of 4, 5 & ~4 leaves 1, so only blending is
    // put back.
    if ((_defaultState->_bits & ~overrideBits) == 0) return;
    for (uint64_t bit : kApplyOrder) {
        if ((_defaultState->_bits & bit) && !(overrideBits & bit)) restoreOne(bit);
    }
}

// The block's bit gates each switch before its value is compared, so a value equal to the default
// has no bit and leaves the switch as an earlier block put it.
void RenderState::StateBlock::bindNoRestore() {
    StateBlock* d = _defaultState;
    if ((_bits & RS_BLEND) && _blendEnabled != d->_blendEnabled) {
        enableOrDisable(GL_BLEND, _blendEnabled);
        d->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled) {
        enableOrDisable(GL_CULL_FACE, _cullFaceEnabled);
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != d->_frontFace) {
        glFrontFace(_frontFace);
        d->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled) {
        enableOrDisable(GL_DEPTH_TEST, _depthTestEnabled);
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled);
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != d->_depthFunction) {
        glDepthFunc(_depthFunction);
        d->_depthFunction = _depthFunction;
    }
    // Marks the switches even where the values already matched and no GL call was made, so that a
    // later restore knows to put them back.
    d->_bits |= _bits;
}

void RenderState::StateBlock::bind() {
    // Passing its own bits as the override avoids resetting a switch that the next call would set
    // again.
    restore(_bits);
    bindNoRestore();
}

// ---- RenderState

void RenderState::initialize() {
    if (StateBlock::_defaultState) return;
    StateBlock::_defaultState = StateBlock::create();
    // The block comes autoreleased; this reference keeps it alive until finalize.
    if (StateBlock::_defaultState) StateBlock::_defaultState->retain();
}

void RenderState::finalize() {
    if (StateBlock::_defaultState) StateBlock::_defaultState->release();
    // Nulling the pointer lets a later initialize build a fresh block with default values and no
    // bits.
    StateBlock::_defaultState = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::RENDER_STATE, &RenderState::finalize);
}  // namespace

RenderState::~RenderState() {
    if (_texture) _texture->release();
    // The parent is not released here because setParent takes no reference.
    if (_state) _state->release();
}

void RenderState::setTexture(Texture2D* texture) {
    assignRetained(_texture, texture);
}

void RenderState::setStateBlock(StateBlock* state) {
    assignRetained(_state, state);
}

void RenderState::bind(Pass* pass) {
    // Only this state's own texture is bound; without one, the current binding stays as it is.
    if (_texture) GL::bindTexture2D(_texture->getName());
    uint64_t overrideBits = 0;
    // The union over the whole chain is needed before restoring: a switch set by any ancestor must
    // not be reset just before that ancestor's block applies it.
    for (RenderState* level = this; level; level = level->_parent) {
        if (level->_state) overrideBits |= level->_state->getBits();
    }
    StateBlock::restore(overrideBits);
    bindBlocksTopDown();
}

void RenderState::bindBlocksTopDown() {
    // Recursing first applies the root's block before its descendants', so a child's value
    // overwrites its parent's.
    if (_parent) _parent->bindBlocksTopDown();
    if (_state) _state->bindNoRestore();
}

}  // namespace fern
