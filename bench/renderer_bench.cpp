/*
 * Measures how long the director's renderer takes to queue and draw many small commands on an
 * offscreen view. One helper draws textured quads, the other meshes with buffers of their own, and
 * each benchmark picks a variant of a helper by its flag. Both helpers build their GL objects and
 * geometry before the timed loop; each pass then inits the commands again, adds them and renders.
 * Commands are handed over by address, so their vectors must neither grow nor go away while the
 * loop runs.
 */
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "OffscreenGL.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/VertexBuffer.h"

namespace {

constexpr int kQuads = 10000;

// 10,000 one-quad commands through the director's renderer each frame: queueing, sorting, moving the
// vertices into the batch buffer and drawing. With `alternate` every other command uses a second texture,
// so no two neighbours share a material.
void renderQuads(benchmark::State& state, bool alternate) {
    // Comes first, because the GL calls below need a current context.
    fern_bench::offscreenGLView();
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    fern::GLProgramState* programState = fern::GLProgramState::getOrCreateWithGLProgramName(
        fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR_NO_MVP);
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    const unsigned char white[4] = {255, 255, 255, 255};
    for (GLuint texture : textures) {
        fern::GL::bindTexture2D(texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }

    // Full size from the start: each command is given the address of its quad and the renderer the
    // address of each command, and a later reallocation would leave both dangling.
    std::vector<fern::V3F_C4B_T2F_Quad> quads(kQuads);
    std::vector<fern::QuadCommand> commands(kQuads);
    std::vector<fern::Mat4> transforms(kQuads);
    for (int i = 0; i < kQuads; ++i) {
        // A grid of 100 columns, 3 units apart across and 4 up: i = 250 is column 50 of row 2, so
        // x = 150 and y = 8.
        const float x = static_cast<float>(i % 100) * 3;
        const float y = static_cast<float>(i / 100) * 4;
        auto corner = [](float cx, float cy) {
            return fern::V3F_C4B_T2F{fern::Vec3(cx, cy, 0), fern::Color4B::WHITE, fern::Tex2F()};
        };
        // The order is top left, bottom left, top right, bottom right. The corners are the same
        // for each quad; only the transform places it.
        quads[i] = {corner(0, 3), corner(0, 0), corner(3, 3), corner(3, 0)};
        transforms[i].translate(x, y, 0);
    }

    for (auto _ : state) {
        for (int i = 0; i < kQuads; ++i) {
            const GLuint texture = alternate ? textures[i & 1] : textures[0];
            commands[i].init(0, texture, programState, fern::BlendFunc::BLEND_PREMULTIPLIED, &quads[i], 1,
                             transforms[i], 0);
            renderer->addCommand(&commands[i]);
        }
        renderer->render();
    }
    // Waits for outstanding GL work outside the timed loop, before the textures go.
    glFinish();
    state.SetItemsProcessed(state.iterations() * kQuads);
    glDeleteTextures(2, textures);
}

void BM_RendererQuads_OneMaterial(benchmark::State& state) {
    renderQuads(state, false);
}
BENCHMARK(BM_RendererQuads_OneMaterial)->Unit(benchmark::kMicrosecond);

void BM_RendererQuads_AlternatingMaterials(benchmark::State& state) {
    renderQuads(state, true);
}
BENCHMARK(BM_RendererQuads_AlternatingMaterials)->Unit(benchmark::kMicrosecond);

constexpr int kMeshes = 1000;
constexpr int kOtherBuffers = 100;

// The layout renderMeshes describes to GL through sizeof and offsetof. A change of a member's type
// or count must be matched in its setVertexAttribPointer calls.
struct MeshVertex {
    float x, y, z;
    fern::Color4B color;
};

// A vertex buffer of `vertices` and an index buffer of the two triangles of a quad, held by the caller.
void makeMeshBuffers(const MeshVertex (&vertices)[4], fern::VertexBuffer** vertexBuffer,
                     fern::IndexBuffer** indexBuffer) {
    // The triangles 0, 1, 2 and 3, 2, 1 share the edge between vertices 1 and 2 and wind the same
    // way for corners given as bottom left, bottom right, top left, top right.
    static const GLushort kIndices[] = {0, 1, 2, 3, 2, 1};
    // Ends with the function and gives back what the create calls left in it, so the two retains
    // below are what keeps the buffers alive for the caller.
    fern::AutoreleasePool pool("mesh buffers");
    *vertexBuffer = fern::VertexBuffer::create(sizeof(MeshVertex), 4);
    *indexBuffer = fern::IndexBuffer::create(fern::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
    (*vertexBuffer)->retain();
    (*indexBuffer)->retain();
    (*vertexBuffer)->updateVertices(vertices, 4, 0);
    (*indexBuffer)->updateIndices(kIndices, 6, 0);
}

// 1,000 mesh commands of one program state, texture and state block, each over a kept pair of buffers of
// its own (so a material id and a run each), through the director's renderer each frame. With
// `deleteOthers`, 100 other buffers are deleted and made again between the commands' init and the render.
void renderMeshes(benchmark::State& state, bool deleteOthers) {
    fern_bench::offscreenGLView();
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    auto* programState = new fern::GLProgramState();
    programState->init(
        fern::GLProgramCache::getInstance()->getGLProgram(fern::GLProgram::ShaderName::POSITION_COLOR));
    programState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    programState->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                                         reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    fern::RenderState::StateBlock* block = fern::RenderState::StateBlock::create();
    block->retain();
    block->setDepthTest(false);

    std::vector<fern::VertexBuffer*> vertexBuffers(kMeshes);
    std::vector<fern::IndexBuffer*> indexBuffers(kMeshes);
    std::vector<fern::MeshCommand> commands(kMeshes);
    for (int i = 0; i < kMeshes; ++i) {
        // Squares of 4 units on a grid 6 apart, 50 to a row: i = 120 is column 20 of row 2, at x =
        // 120 and y = 12.
        const float x = static_cast<float>(i % 50) * 6;
        const float y = static_cast<float>(i / 50) * 6;
        const MeshVertex vertices[] = {{x, y, 0, fern::Color4B::WHITE},
                                       {x + 4, y, 0, fern::Color4B::WHITE},
                                       {x, y + 4, 0, fern::Color4B::WHITE},
                                       {x + 4, y + 4, 0, fern::Color4B::WHITE}};
        makeMeshBuffers(vertices, &vertexBuffers[i], &indexBuffers[i]);
    }
    std::vector<fern::VertexBuffer*> others(kOtherBuffers, nullptr);
    // Replaces each buffer by a new one; the slots are null on the first call only. The local pool
    // drops the creation references at the end of the call, so the release in the next call really
    // deletes the buffers.
    auto makeOthers = [&] {
        fern::AutoreleasePool pool("other buffers");
        for (fern::VertexBuffer*& other : others) {
            if (other) other->release();
            other = fern::VertexBuffer::create(sizeof(MeshVertex), 4);
            other->retain();
        }
    };
    makeOthers();

    const fern::Mat4 identity;
    for (auto _ : state) {
        for (int i = 0; i < kMeshes; ++i) {
            commands[i].init(0, 0, programState, block, vertexBuffers[i]->getBufferName(),
                             indexBuffers[i]->getBufferName(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, identity,
                             0);
            renderer->addCommand(&commands[i]);
        }
        // The queued commands' own buffers are not touched here, so the names they hold stay valid
        // for the render.
        if (deleteOthers) makeOthers();
        renderer->render();
    }
    glFinish();
    state.SetItemsProcessed(state.iterations() * kMeshes);

    // No null check is needed, as makeOthers has filled each slot before the loop.
    for (fern::VertexBuffer* other : others) other->release();
    for (int i = 0; i < kMeshes; ++i) {
        vertexBuffers[i]->release();
        indexBuffers[i]->release();
    }
    block->release();
    programState->release();
    // Leaves no attribute array enabled that still refers to the buffers released above.
    fern::GL::enableVertexAttribs(0);
}

void BM_RendererMeshes_KeptBuffers(benchmark::State& state) {
    renderMeshes(state, false);
}
BENCHMARK(BM_RendererMeshes_KeptBuffers)->Unit(benchmark::kMicrosecond);

void BM_RendererMeshes_OtherBuffersDeleted(benchmark::State& state) {
    renderMeshes(state, true);
}
BENCHMARK(BM_RendererMeshes_OtherBuffersDeleted)->Unit(benchmark::kMicrosecond);

}  // namespace
