#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Vector.h"

namespace fern {

class FSSoundEngine;

// One file to load into one sound id.
class FSBufferLoadRequest : public Ref {
public:
    static FSBufferLoadRequest* create(const std::string& filePath, int soundId);

    const std::string& filePath() const { return _filePath; }
    int soundId() const { return _soundId; }

private:
    FSBufferLoadRequest(const std::string& filePath, int soundId) : _filePath(filePath), _soundId(soundId) {}

    std::string _filePath;
    int _soundId;
};

// The background operation that loads a list of requests into an engine, in order, keeping the engine's
// progress, then has kCDN_AsynchLoadComplete posted on the main thread. Holds the requests and the engine.
class FSAsynchBufferLoader : public Ref {
public:
    FSAsynchBufferLoader() = default;
    ~FSAsynchBufferLoader() override;

    bool init(const Vector<FSBufferLoadRequest*>& loadRequests, FSSoundEngine* theSoundEngine);
    // The operation's body.
    void main();

private:
    Vector<FSBufferLoadRequest*> _loadRequests;
    FSSoundEngine* _soundEngine = nullptr;
};

}  // namespace fern
