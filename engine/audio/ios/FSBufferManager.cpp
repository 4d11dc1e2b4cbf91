/*
 * Maps paths to sound ids and has the engine load or unload the sound behind each id.
 * initWithEngine() must come first, and the engine must outlive its use here. Between calls, an id
 * already handed out is either in the map or on the freed list.
 */
#include "audio/ios/FSBufferManager.h"

#include "audio/ios/FSSoundEngine.h"

namespace fern {

namespace {
constexpr size_t kLoadedBuffersCapacity = 64;
}  // namespace

bool FSBufferManager::initWithEngine(FSSoundEngine* theSoundEngine) {
    soundEngine = theSoundEngine;
    loadedBuffers.reserve(kLoadedBuffersCapacity);
    nextBufferId = 0;
    return true;
}

int FSBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = loadedBuffers.find(filePath);
    if (found != loadedBuffers.end()) return found->second;
    if (!create) return -1;
    int soundId;
    if (!freedBuffers.empty()) {
        soundId = freedBuffers.back();
        freedBuffers.pop_back();
    } else {
        soundId = nextBufferId++;
    }
    if (!soundEngine->loadBuffer(soundId, filePath)) {
        // A failed load gives the id back, so if 3 fails, the next new path gets 3 again rather
        // than 4.
        freedBuffers.push_back(soundId);
        return -1;
    }
    loadedBuffers.emplace(filePath, soundId);
    return soundId;
}

void FSBufferManager::releaseBufferForFile(const std::string& filePath) {
    auto found = loadedBuffers.find(filePath);
    if (found == loadedBuffers.end()) return;
    const int soundId = found->second;
    soundEngine->unloadBuffer(soundId);
    loadedBuffers.erase(found);
    freedBuffers.push_back(soundId);
}

}  // namespace fern
