#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Ref.h"

namespace fern {

class Pass;
class Texture2D;

// Fixed-function switches (blending, culling, depth) for the mesh path. A render state holds an optional
// block and a parent whose blocks it builds on.
class RenderState : public Ref {
public:
    // A set of switches together with the bits of those that differ from the defaults below.
    class StateBlock : public Ref {
    public:
        enum {
            RS_BLEND = 1,
            RS_BLEND_FUNC = 2,
            RS_CULL_FACE = 4,
            RS_DEPTH_TEST = 8,
            RS_DEPTH_WRITE = 16,
            RS_DEPTH_FUNC = 32,
            RS_CULL_FACE_SIDE = 64,
            RS_FRONT_FACE = 2048,
            RS_ALL_ONES = 0xFFFFFFFF,
        };

        // Autoreleased, with the defaults; null when allocation fails.
        static StateBlock* create();

        // Puts back every switch of the default block that differs from its default, except those in
        // `overrideBits`.
        static void restore(uint64_t overrideBits);

        // Restores what this block does not set, then applies it.
        void bind();
        // Applies the switches this block sets that differ from the default block's, into it.
        void bindNoRestore();

        void setBlend(bool enabled);
        // The factor-pair bit is judged with the block's current destination factor.
        void setBlendSrc(GLenum blendSrc);
        void setBlendDst(GLenum blendDst);
        void setCullFace(bool enabled);
        void setCullFaceSide(GLenum side);
        void setFrontFace(GLenum winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum func);

        bool isBlend() const { return _blendEnabled; }
        GLenum getBlendSrc() const { return _blendSrc; }
        GLenum getBlendDst() const { return _blendDst; }
        bool isCullFace() const { return _cullFaceEnabled; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        uint64_t getBits() const { return _bits; }

        // What the GL context is believed to hold; exists between RenderState::initialize and finalize.
        static StateBlock* _defaultState;

    protected:
        StateBlock() = default;

        void setBit(uint64_t bit, bool differsFromDefault);
        // Puts one switch of the default block back to its default in GL and in the block.
        static void restoreOne(uint64_t bit);

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        bool _stencilTestEnabled = false;
        uint32_t _stencilWrite = 0xFFFFFFFF;
        GLenum _stencilFunction = GL_ALWAYS;
        int32_t _stencilFunctionRef = 0;
        uint32_t _stencilFunctionMask = 0xFFFFFFFF;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        uint64_t _bits = 0;
    };

    // Makes the default block when there is none.
    static void initialize();
    static void finalize();

    ~RenderState() override;

    // Binds the texture, if any; restores what neither this state nor its ancestors set, then applies
    // their blocks top-down.
    void bind(Pass* pass);

    // Retained; may be null.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

    // Retained; may be null.
    void setStateBlock(StateBlock* state);
    StateBlock* getStateBlock() const { return _state; }
    RenderState* getParent() const { return _parent; }

protected:
    RenderState() = default;

    // Not retained: the parent owns its children.
    void setParent(RenderState* parent) { _parent = parent; }
    void bindBlocksTopDown();

    Texture2D* _texture = nullptr;
    StateBlock* _state = nullptr;
    RenderState* _parent = nullptr;
};

}  // namespace fern
