/*
 * Works through a list of sound files in main(), loading each into its sound id and raising the
 * engine's own progress value from 0 to 1. init() must run before main(), which reaches everything
 * through the engine stored there.
 */
#include "audio/ios/FSAsynchBufferLoader.h"

#include <new>

#include "audio/ios/FSSoundEngine.h"
#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"

namespace fern {

FSBufferLoadRequest* FSBufferLoadRequest::create(const std::string& filePath, int soundId) {
    return createWith(new (std::nothrow) FSBufferLoadRequest(filePath, soundId));
}

bool FSAsynchBufferLoader::init(const Vector<FSBufferLoadRequest*>& loadRequests,
                                FSSoundEngine* theSoundEngine) {
    _loadRequests = loadRequests;
    _soundEngine = theSoundEngine;
    // Keeps the engine alive until the destructor's release, however long the loading takes.
    _soundEngine->retain();
    return true;
}

FSAsynchBufferLoader::~FSAsynchBufferLoader() {
    if (_soundEngine) _soundEngine->release();
}

void FSAsynchBufferLoader::main() {
    _soundEngine->setAsynchLoadProgress(0.0f);
    const float step = _loadRequests.empty() ? 0.0f : 1.0f / static_cast<float>(_loadRequests.size());
    for (FSBufferLoadRequest* request : _loadRequests) {
        _soundEngine->loadBuffer(request->soundId(), request->filePath());
        _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
    }
    // Repeated float steps may miss 1 slightly, and an empty list adds none, so the end value is
    // set outright.
    _soundEngine->setAsynchLoadProgress(1.0f);
    // The notification centre lives on the main thread.
    host::dispatchMain([] { host::NotificationCenter::defaultCenter().post(kCDN_AsynchLoadComplete); });
}

}  // namespace fern
