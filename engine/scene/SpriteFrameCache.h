#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "math/Geometry.h"
#include "scene/SpriteFrame.h"

namespace fern {

class PolygonInfo;
class Texture2D;

// The process-wide registry of sprite frames by name, filled from sprite sheets: property lists that
// describe every frame of one texture in one of four layouts (format 0 to 3), with trimmed and rotated
// frames, aliases and polygon meshes. A sheet whose frames lie outside its texture, or whose meshes are
// inconsistent, is refused as a whole with a log line.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;

    bool init();

    // Read once per file name as given; the texture comes from the metadata or is the sheet's own name
    // with ".png" in place of its extension.
    void addSpriteFramesWithFile(const std::string& plist);
    // Frames already cached under a name stay.
    void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    // Replaces a frame stored under the name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    // By name, then by alias; null when neither.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    // Integers separated by single spaces; an empty piece is 0.
    void parseIntegerList(const std::string& string, std::vector<int>& res);
    // Vertex positions in pixels with y counted downwards from the top of `spriteSize`; texture positions
    // in pixels of a texture of `textureSize`. The lists must have been checked against each other.
    void initializePolygonInfo(const Size& textureSize, const Size& spriteSize,
                               const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                               const std::vector<int>& triangleIndices, PolygonInfo& polygonInfo);

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const {
        return _loadedFileNames->count(plist) != 0;
    }

protected:
    SpriteFrameCache() = default;

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> _loadedFileNames;

private:
    static SpriteFrameCache* s_sharedSpriteFrameCache;
};

}  // namespace fern
