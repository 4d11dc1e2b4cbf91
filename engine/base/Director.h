#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"

namespace fern {

class Renderer;

enum class MatrixStackType {
    MODELVIEW = 0,
    PROJECTION = 1,
    TEXTURE = 2,
};

// The part of the director that node visits use: its three matrix stacks and its renderer.
// The frame loop, scenes and services join it later.
class Director : public Ref {
public:
    static Director* getInstance();

    Renderer* getRenderer() const { return _renderer; }

    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& matrix);
    const Mat4& getMatrix(MatrixStackType type) const;

private:
    Director();

    std::vector<Mat4>& stack(MatrixStackType type);
    const std::vector<Mat4>& stack(MatrixStackType type) const;

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;
    Renderer* _renderer = nullptr;
};

}  // namespace fern
