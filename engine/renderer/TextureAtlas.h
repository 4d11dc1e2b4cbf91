#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "renderer/GLName.h"

namespace fern {

class Texture2D;

// Quads over one texture with a fixed index list, drawn a run at a time with one call. The quads live in
// client memory and reach the GL vertex buffer only when they changed since the last draw. Indices are
// 16-bit, so an atlas holds at most 16,384 quads.
class TextureAtlas : public Ref {
public:
    TextureAtlas() = default;
    ~TextureAtlas() override;

    // Room for `capacity` quads, none in use; the texture is retained.
    bool initWithTexture(Texture2D* texture, int64_t capacity);

    int64_t getTotalQuads() const { return _totalQuads; }
    int64_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    // Retained.
    void setTexture(Texture2D* texture);
    // For the caller to write into: the atlas counts as changed.
    V3F_C4B_T2F_Quad* getQuads();

    // Raises the total to index + 1 when it was lower.
    void updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    // Moves the quads from `index` up by one; the caller has made room for one more.
    void insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    void removeQuadAtIndex(int64_t index);
    // Only the count: the quads stay in memory.
    void removeAllQuads() { _totalQuads = 0; }
    // For quads the caller wrote through getQuads.
    void increaseTotalQuadsWith(int64_t amount) { _totalQuads += amount; }
    // Cuts the total down to a smaller capacity. On failure the atlas is left empty with no room.
    bool resizeCapacity(int64_t newCapacity);

    void drawQuads();
    // Binds the texture, uploads the quads when they changed and draws `numberOfQuads` from `start`.
    void drawNumberOfQuads(int64_t numberOfQuads, int64_t start);

    virtual std::string getDescription() const;

    // Set by callers that change quads behind the atlas's back.
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

protected:
    void setupIndices();
    // With shareable vertex array objects: one holding both buffers and the attribute layout.
    void setupVBOandVAO();
    // Without: the two buffers filled with the whole capacity.
    void mapBuffers();
    void setupBuffers();

    GLushort* _indices = nullptr;
    // Made anew at the next draw when the context they were made in is no longer current.
    GLName _VAOname{GLName::Kind::VERTEX_ARRAY};
    GLName _buffersVBO[2]{GLName(GLName::Kind::ARRAY_BUFFER), GLName(GLName::Kind::ELEMENT_ARRAY_BUFFER)};
    bool _dirty = false;
    int64_t _totalQuads = 0;
    int64_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

}  // namespace fern
