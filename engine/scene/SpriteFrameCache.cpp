/*
 * Turns sprite sheet dictionaries into named frames and finds them again by name or alias. Loading
 * by file name resolves the sheet's texture and passes both to the dictionary loader. That loader
 * works in two passes: the first builds and checks frames in a local list, the second moves them
 * into the shared maps, so a refusal midway leaves those maps as they were. While a frame is in
 * the list it holds one extra reference, which either the refusal or the second pass gives back.
 * The single instance is made on first use and dropped by the director's reset.
 */
#include "scene/SpriteFrameCache.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/BraceForms.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "platform/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/PolygonInfo.h"

namespace fern {

SpriteFrameCache* SpriteFrameCache::s_sharedSpriteFrameCache = nullptr;

namespace {

// Returned by reference for a missing key, so it has to outlive the lookup; callers can then chain
// reads without testing for the key first.
const Value kNoValue;

const Value& field(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? kNoValue : it->second;
}

bool isMap(const Value& value) {
    return value.getType() == Value::Type::MAP;
}

// A frame read from a sheet before anything of the sheet reaches the cache.
struct SheetFrame {
    std::string name;
    // Carries one reference taken by the loader; the struct releases nothing by itself.
    SpriteFrame* frame;
    std::vector<std::string> aliases;
};

bool finite(const Rect& rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height);
}

// Whether the frame's pixels, turned as they lie in the texture, are all inside it. A frame that reaches
// outside reads nothing beyond the texture (coordinates clamp to its edge), so it only earns a log line.
bool insideTexture(const Rect& rect, bool rotated, const Size& texture) {
    if (!finite(rect)) return false;
    // A rotated frame lies with its height across. A 30x50 frame at x = 80 in a texture 120 wide
    // ends at 110 unrotated, which fits, but at 130 when rotated, which does not.
    const float width = rotated ? rect.size.height : rect.size.width;
    const float height = rotated ? rect.size.width : rect.size.height;
    return rect.origin.x >= 0 && rect.origin.y >= 0 && width >= 0 && height >= 0 &&
           rect.origin.x + width <= texture.width && rect.origin.y + height <= texture.height;
}

// The mesh lists agree: whole x y pairs, a texture position for every vertex, 16-bit indices that all
// name a vertex.
bool consistentMesh(const std::vector<int>& vertices, const std::vector<int>& uvs,
                    const std::vector<int>& indices) {
    // The size test lets initializePolygonInfo read a texture position for every vertex without a
    // check of its own; surplus positions are ignored. An empty vertex text fails here, as it
    // parses to a single 0.
    if (vertices.size() % 2 != 0 || uvs.size() < vertices.size()) return false;
    const size_t vertexCount = vertices.size() / 2;
    // 65536 vertices use the indices 0 to 65535, exactly what the unsigned short indices of the
    // finished mesh can hold.
    if (vertexCount > 65536) return false;
    for (int index : indices) {
        if (index < 0 || static_cast<size_t>(index) >= vertexCount) return false;
    }
    return true;
}

}  // namespace

// A failed allocation returns null and leaves the pointer null, so the next call tries again.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedSpriteFrameCache) s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

// Drops the reference held since creation. The next getInstance() starts a new cache with no
// frames and no record of loaded files.
void SpriteFrameCache::destroyInstance() {
    if (s_sharedSpriteFrameCache) s_sharedSpriteFrameCache->release();
    s_sharedSpriteFrameCache = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::SPRITE_FRAME_CACHE, &SpriteFrameCache::destroyInstance);
}  // namespace

SpriteFrameCache::~SpriteFrameCache() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
}

bool SpriteFrameCache::init() {
    _spriteFramesAliases.reserve(20);
    // The file loader and isSpriteFramesWithFileLoaded dereference this set without a test, so
    // init() must run before either.
    _loadedFileNames = std::make_unique<std::set<std::string>>();
    return true;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils->fullPathForFilename(plist);
    if (fullPath.empty()) return;
    // Compared as the caller spelled it, not by full path. The same sheet under a second spelling
    // is read again, but names already cached are then skipped.
    if (_loadedFileNames->count(plist)) return;

    ValueMap dictionary = fileUtils->getValueMapFromFile(fullPath);
    std::string texturePath;
    const Value& metadata = field(dictionary, "metadata");
    if (isMap(metadata)) texturePath = field(metadata.asValueMap(), "textureFileName").asString();
    if (!texturePath.empty()) {
        texturePath = fileUtils->fullPathFromRelativeFile(texturePath, plist);
    } else {
        // No texture named in the metadata: "ui/hero.plist" leads to "ui/hero.png".
        texturePath = plist;
        const size_t dot = texturePath.find_last_of('.');
        if (dot != std::string::npos) texturePath.erase(dot);
        texturePath += ".png";
    }

    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
    if (!texture) return;
    addSpriteFramesWithDictionary(dictionary, texture);
    // Recorded only once a texture was found, so a call that failed for lack of one can be
    // repeated later.
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    const Value& framesValue = field(dictionary, "frames");
    if (!texture || !isMap(framesValue)) {
        log("SpriteFrameCache: a sprite sheet without a texture or without frames is refused");
        return;
    }
    // A sheet without metadata is read as format 0.
    int format = 0;
    Size textureSize;
    const Value& metadata = field(dictionary, "metadata");
    if (isMap(metadata)) {
        const ValueMap& meta = metadata.asValueMap();
        format = field(meta, "format").asInt();
        const Value& size = field(meta, "size");
        if (!size.isNull()) textureSize = sizeFromString(size.asString());
    } else if (!metadata.isNull()) {
        log("SpriteFrameCache: a sprite sheet whose metadata is not a dictionary is refused");
        return;
    }
    // With the range settled here, the final else in the frame loop can only mean format 3.
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: a sprite sheet of format %d is refused", format);
        return;
    }

    const std::string textureFile = Director::getInstance()->getTextureCache()->getTextureFilePath(texture);
    const Size texturePixels = texture->getContentSizeInPixels();

    // Every frame is read and checked first, so a sheet whose frames would lead to reads out of bounds
    // adds nothing.
    std::vector<SheetFrame> frames;
    // Gives back the list's reference on each frame gathered so far. It returns nothing, so the
    // loop can log, release and leave in one return statement.
    auto refuse = [&frames](const std::string& name, const char* why) {
        log("SpriteFrameCache: sprite sheet refused: frame \"%s\" %s", name.c_str(), why);
        for (SheetFrame& entry : frames) entry.frame->release();
    };
    for (const auto& entry : framesValue.asValueMap()) {
        const std::string& name = entry.first;
        // Skipped before anything is parsed: a malformed entry under a cached name does not refuse
        // the sheet, and the entry's aliases are not added either.
        if (_spriteFrames.at(name)) continue;
        if (!isMap(entry.second)) return refuse(name, "is not a dictionary");
        const ValueMap& frameDict = entry.second.asValueMap();

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size untrimmed;
        if (format == 0) {
            rect = Rect(field(frameDict, "x").asFloat(), field(frameDict, "y").asFloat(),
                        field(frameDict, "width").asFloat(), field(frameDict, "height").asFloat());
            offset = Vec2(field(frameDict, "offsetX").asFloat(), field(frameDict, "offsetY").asFloat());
            const int width = field(frameDict, "originalWidth").asInt();
            const int height = field(frameDict, "originalHeight").asInt();
            // The absolute value of INT_MIN does not exist.
            untrimmed = Size(std::fabs(static_cast<float>(width)), std::fabs(static_cast<float>(height)));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(field(frameDict, "frame").asString());
            // Format 1 has no rotation flag read, so its frames stay unrotated.
            if (format == 2) rotated = field(frameDict, "rotated").asBool();
            offset = pointFromString(field(frameDict, "offset").asString());
            untrimmed = sizeFromString(field(frameDict, "sourceSize").asString());
        } else {
            const Size spriteSize = sizeFromString(field(frameDict, "spriteSize").asString());
            const Rect textureRect = rectFromString(field(frameDict, "textureRect").asString());
            // Only the corner is taken from textureRect; the size comes from spriteSize, which
            // insideTexture turns itself when the frame is rotated.
            rect = Rect(textureRect.origin, spriteSize);
            rotated = field(frameDict, "textureRotated").asBool();
            offset = pointFromString(field(frameDict, "spriteOffset").asString());
            untrimmed = sizeFromString(field(frameDict, "spriteSourceSize").asString());
        }
        if (!insideTexture(rect, rotated, texturePixels)) {
            log("SpriteFrameCache: frame \"%s\" at {{%g,%g},{%g,%g}}%s lies outside its texture of %gx%g "
                "pixels",
                name.c_str(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height,
                rotated ? " (rotated)" : "", texturePixels.width, texturePixels.height);
        }

        SheetFrame sheetFrame{
            name, SpriteFrame::createWithTexture(texture, rect, rotated, offset, untrimmed), {}};
        if (!sheetFrame.frame) return refuse(name, "cannot be made");
        // Taken before the frame joins the list, because refuse releases every entry in it.
        sheetFrame.frame->retain();
        // Added ahead of the mesh check, so that a refusal over this frame's mesh releases this
        // frame too.
        frames.push_back(sheetFrame);

        if (format != 3) continue;
        const Value& aliases = field(frameDict, "aliases");
        if (aliases.getType() == Value::Type::VECTOR) {
            for (const Value& alias : aliases.asValueVector())
                frames.back().aliases.push_back(alias.asString());
        }
        const Value& verticesText = field(frameDict, "vertices");
        if (verticesText.isNull()) continue;
        std::vector<int> vertices, uvs, indices;
        parseIntegerList(verticesText.asString(), vertices);
        parseIntegerList(field(frameDict, "verticesUV").asString(), uvs);
        parseIntegerList(field(frameDict, "triangles").asString(), indices);
        if (!consistentMesh(vertices, uvs, indices))
            return refuse(name, "has a polygon mesh that does not fit");
        PolygonInfo info;
        // Texture positions are measured against the size stated in the metadata, not the size of
        // the loaded texture.
        initializePolygonInfo(textureSize, untrimmed, vertices, uvs, indices, info);
        frames.back().frame->setPolygonInfo(info);
    }

    Image* image = nullptr;
    NinePatchImageParser parser;
    // Nothing from here on refuses the sheet, so every frame in the list reaches the cache.
    for (SheetFrame& entry : frames) {
        // An alias stores the frame's name, not the frame, so a frame later replaced under that
        // name is what the alias finds. An alias that already exists is pointed at the new name.
        for (const std::string& alias : entry.aliases) _spriteFramesAliases[alias] = Value(entry.name);
        if (NinePatchImageParser::isNinePatchImage(entry.name)) {
            // The texture's file is read at the first nine-patch frame and the image reused for
            // the others; a sheet without such frames never opens it here.
            if (!image) {
                image = new (std::nothrow) Image();
                if (image) image->initWithImageFile(textureFile);
            }
            if (image) {
                // One parser serves all frames, so it must be given this frame's area before
                // parseCapInset() is called.
                parser.setSpriteFrameInfo(image, entry.frame->getRectInPixels(), entry.frame->isRotated());
                texture->addSpriteFrameCapInset(entry.frame, parser.parseCapInset());
            }
        }
        _spriteFrames.insert(entry.name, entry.frame);
        // Released only after the insert, so the list's reference covers the frame until the map
        // has it.
        entry.frame->release();
    }
    if (image) image->release();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    _spriteFrames.insert(frameName, frame);
}

// A frame stored under the name wins over an alias of the same name. Aliases are followed one step
// only: the target is looked up among the frames, not among the aliases again.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = _spriteFrames.at(name)) return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    const std::string key = alias->second.asString();
    return key.empty() ? nullptr : _spriteFrames.at(key);
}

void SpriteFrameCache::parseIntegerList(const std::string& string, std::vector<int>& res) {
    size_t spaces = 0;
    for (char c : string) spaces += c == ' ';
    // There is one piece more than there are spaces, so the size is known before parsing. "12  7"
    // with two spaces gives 12, 0, 7, and an empty text gives a single 0.
    res.assign(spaces + 1, 0);
    size_t piece = 0;
    size_t start = 0;
    // Runs one step past the last character, so that the final piece, which no space follows, is
    // closed as well.
    for (size_t i = 0; i <= string.size(); ++i) {
        if (i < string.size() && string[i] != ' ') continue;
        const std::string text = string.substr(start, i - start);
        // Saturated where the text overflows an int.
        const long value = std::strtol(text.c_str(), nullptr, 10);
        // strtol already stops at the limits of long; this clamp matters where long is wider than
        // int.
        res[piece++] = static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
        start = i + 1;
    }
}

void SpriteFrameCache::initializePolygonInfo(const Size& textureSize, const Size& spriteSize,
                                             const std::vector<int>& vertices,
                                             const std::vector<int>& verticesUV,
                                             const std::vector<int>& triangleIndices,
                                             PolygonInfo& polygonInfo) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const size_t vertexCount = vertices.size() / 2;
    auto* verts = new V3F_C4B_T2F[vertexCount]();
    for (size_t i = 0; i < vertexCount; ++i) {
        // The sheet counts y downwards and the mesh upwards, so y is flipped within the sprite.
        // For a height of 100, a y of 30 and a scale of 2, the result is (100 - 30) / 2 = 35.
        verts[i].vertices = Vec3(static_cast<float>(vertices[2 * i]) / scale,
                                 (spriteSize.height - static_cast<float>(vertices[2 * i + 1])) / scale, 0);
        verts[i].colors = Color4B::WHITE;
        // Pixels become fractions of the texture, without a flip: x = 64 in a texture 256 wide
        // gives 0.25.
        verts[i].texCoords = Tex2F(static_cast<float>(verticesUV[2 * i]) / textureSize.width,
                                   static_cast<float>(verticesUV[2 * i + 1]) / textureSize.height);
    }
    // Narrowing to 16 bits loses nothing for lists that passed consistentMesh, which keeps each
    // index below a vertex count of at most 65536.
    auto* indices = new unsigned short[triangleIndices.size()];
    for (size_t i = 0; i < triangleIndices.size(); ++i)
        indices[i] = static_cast<unsigned short>(triangleIndices[i]);

    // Earlier arrays go before their pointers are overwritten; the flag then marks the new ones as
    // this object's to free.
    polygonInfo.releaseVertsAndIndices();
    polygonInfo.isVertsOwner = true;
    polygonInfo.triangles.verts = verts;
    polygonInfo.triangles.indices = indices;
    polygonInfo.triangles.vertCount = static_cast<int64_t>(vertexCount);
    polygonInfo.triangles.indexCount = static_cast<int64_t>(triangleIndices.size());
    polygonInfo.rect = Rect(0, 0, spriteSize.width, spriteSize.height);
}

}  // namespace fern
