#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace fern {

class FSSoundEngine;

// Turns sound file paths into the sound engine's sound ids: ids are dense from 0, and freed ids are used
// again, the last freed first. Paths are keys as given, so two spellings of one file load it twice.
class FSBufferManager : public Ref {
public:
    FSBufferManager() = default;
    // The engine is not held.
    bool initWithEngine(FSSoundEngine* theSoundEngine);

    // The path's sound id, loading it first when `create` is set; −1 when it is not loaded or fails to load.
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the path's sound and frees its id (even when the unload fails).
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> loadedBuffers;
    std::vector<int> freedBuffers;
    FSSoundEngine* soundEngine = nullptr;
    int nextBufferId = 0;
};

}  // namespace fern
