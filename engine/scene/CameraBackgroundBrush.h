#pragma once

#include "base/Ref.h"
#include "base/Types.h"

namespace fern {

class Camera;
class GLProgramState;

// What a camera draws before its pass. The base brush draws nothing.
class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType {
        NONE = 0,
        DEPTH = 1,
    };

    // Autoreleased depth brush; null when it cannot be made.
    static CameraBackgroundBrush* createDepthBrush(float depth = 0.f);

    CameraBackgroundBrush() = default;
    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* camera) {}
    virtual bool init() { return true; }

protected:
    GLProgramState* _glProgramState = nullptr;  // retained
};

// Fills the depth buffer with its depth over the whole frame buffer; colour and stencil are left as they
// are unless the brush is asked to clear colour too.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }
    // With it the brush also writes black over the colour.
    void setClearColor(bool clearColor) { _clearColor = clearColor; }

protected:
    float _depth = 0;
    bool _clearColor = false;
    V3F_C4B_T2F_Quad _quad = {};
};

}  // namespace fern
