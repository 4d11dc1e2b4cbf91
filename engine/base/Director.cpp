#include "base/Director.h"

namespace fern {

namespace {
Director* s_director = nullptr;
// Deep enough for ordinary scene trees, so visits do not grow the stacks.
constexpr size_t kInitialStackDepth = 32;
}  // namespace

Director* Director::getInstance() {
    if (!s_director) s_director = new Director();
    return s_director;
}

Director::Director() {
    for (auto* matrices : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        matrices->reserve(kInitialStackDepth);
        matrices->push_back(Mat4::IDENTITY);
    }
}

std::vector<Mat4>& Director::stack(MatrixStackType type) {
    switch (type) {
        case MatrixStackType::PROJECTION:
            return _projectionMatrixStack;
        case MatrixStackType::TEXTURE:
            return _textureMatrixStack;
        default:
            return _modelViewMatrixStack;
    }
}

const std::vector<Mat4>& Director::stack(MatrixStackType type) const {
    return const_cast<Director*>(this)->stack(type);
}

void Director::pushMatrix(MatrixStackType type) {
    std::vector<Mat4>& matrices = stack(type);
    matrices.push_back(matrices.back());
}

void Director::popMatrix(MatrixStackType type) {
    stack(type).pop_back();
}

void Director::loadMatrix(MatrixStackType type, const Mat4& matrix) {
    stack(type).back() = matrix;
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    return stack(type).back();
}

}  // namespace fern
