/*
 * Loads image files into textures and hands out the same texture for repeated requests, holding
 * one reference to each in a map. Synchronous loads decode and create the texture in one call.
 * Asynchronous requests pass through a locked request queue to a loader thread that only decodes,
 * then through a locked response queue to a scheduled callback that creates the texture and
 * notifies the requester. The map, the list of outstanding requests and their count have no lock
 * and belong to the main thread.
 */
#include "renderer/TextureCache.h"

#include <cstdint>
#include <cstdio>

#include "base/Director.h"
#include "base/FNString.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"

namespace fern {

namespace {
constexpr size_t kInfoLineSize = 4096;
}  // namespace

TextureCache::TextureCache() {
    _textures.max_load_factor(1.0f);
}

TextureCache::~TextureCache() {
    // The loader has to be joined before the requests are deleted, since it may still be decoding
    // into one of them.
    waitForQuit();
    stopCollecting();
    // Every undelivered request is still in this queue, wherever else it also is.
    for (AsyncStruct* request : _asyncStructQueue) delete request;
    for (auto& entry : _textures) entry.second->release();
}

ScheduleSelector TextureCache::collectSelector() {
    return static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack);
}

// The new texture comes back with a single reference that the caller must store or release. The
// image is only read and stays the caller's.
Texture2D* TextureCache::makeTexture(Image* image, const std::string& path) {
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    parseNinePatchImage(image, texture, path);
    return texture;
}

std::string TextureCache::getDescription() const {
    return stringFormat("<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullpath.empty()) return nullptr;
    // Returned without an extra reference, like a newly loaded one: a caller that keeps the
    // texture must retain it to outlast its removal from the cache.
    if (Texture2D* cached = getTextureForKey(fullpath)) return cached;

    auto* image = new Image();
    if (!image->initWithImageFile(fullpath)) {
        image->release();
        return nullptr;
    }
    Texture2D* texture = makeTexture(image, path);
    // Its one reference belongs to the cache.
    if (texture) _textures.emplace(fullpath, texture);
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    // The key is used exactly as given, with no path lookup, and an existing entry wins: the image
    // passed in is then ignored.
    const auto found = _textures.find(key);
    if (found != _textures.end()) return found->second;

    auto* texture = new Texture2D();
    // A texture GL refused would be handed out and kept with no GL name.
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    // The map keeps the original reference. This second one, given back when the autorelease pool
    // drains, keeps the texture alive for the caller even if the cache drops it meanwhile.
    texture->retain();
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullpath = fileUtils->fullPathForFilename(path);
    const auto found = _textures.find(fullpath);
    if (found != _textures.end()) {
        if (callback) callback(found->second);
        return;
    }
    if (fullpath.empty() || !fileUtils->isFileExist(fullpath)) {
        if (callback) callback(nullptr);
        return;
    }

    // The thread starts with the first request that needs it and then stays, asleep when idle.
    // After waitForQuit a new one is started here, so the quit flag must be cleared first or it
    // would return at once; it also takes up requests the old one left queued.
    if (!_loadingThread) {
        _needQuit = false;
        _loadingThread = std::make_unique<std::thread>(&TextureCache::loadImage, this);
    }
    // A count of zero means the callback is not scheduled. The scheduler is remembered so that the
    // unscheduling later reaches the same one.
    if (_asyncRefCount == 0) {
        _collectingScheduler = Director::getInstance()->getScheduler();
        _collectingScheduler->retain();
        _collectingScheduler->schedule(collectSelector(), this, 0, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct(fullpath, callback);
    // This list owns the request until delivery and keeps request order; the two other queues
    // merely pass the pointer along.
    _asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::unbindImageAsync(const std::string& filename) {
    if (_asyncStructQueue.empty()) return;
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(filename);
    // Every request for the file is unbound, not just the first. They stay in the list because
    // delivery removes its front entry without looking.
    for (AsyncStruct* request : _asyncStructQueue) {
        if (request->filename == fullpath) request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncStruct* request : _asyncStructQueue) request->callback = nullptr;
}

void TextureCache::loadImage() {
    for (;;) {
        AsyncStruct* request;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // Emptiness and the quit flag are read under the producers' mutex, so no wake-up is lost.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            // Quitting takes precedence over waiting work, so requests still in the queue are left
            // undecoded.
            if (_needQuit) return;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }
        // Decoding runs with no lock held, so the main thread can go on queuing requests and
        // collecting results.
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

void TextureCache::addImageAsyncCallBack(float) {
    // Delivers everything that is ready in one call. The lock covers just the pop, so neither
    // texture creation nor the requester's callback holds up the loader.
    for (;;) {
        AsyncStruct* request;
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty()) break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // The single loader finishes requests in the order they were made.
        _asyncStructQueue.pop_front();

        Texture2D* texture = nullptr;
        // The map is checked again because the file may have been cached since the request was
        // made. Two quick requests for one file are both decoded, but the second gets the first
        // one's texture.
        const auto found = _textures.find(request->filename);
        if (found != _textures.end()) {
            texture = found->second;
        } else if (request->loadSuccess) {
            texture = makeTexture(&request->image, request->filename);
            if (texture) {
                _textures.emplace(request->filename, texture);
                // The additional reference keeps the texture valid during the callback below, even
                // if that callback removes it from the cache.
                texture->retain();
                texture->autorelease();
            }
        }
        if (request->callback) request->callback(texture);

        delete request;
        // Lowered after the callback on purpose. If the last request's callback asks for another
        // image, the count goes from 1 to 2 and back to 1, so collection is neither scheduled
        // twice nor stopped.
        --_asyncRefCount;
    }
    if (_asyncRefCount == 0) stopCollecting();
}

void TextureCache::stopCollecting() {
    // A null scheduler means nothing is scheduled, which lets the destructor call this whether or
    // not requests are outstanding.
    if (!_collectingScheduler) return;
    _collectingScheduler->unschedule(collectSelector(), this);
    _collectingScheduler->release();
    _collectingScheduler = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = _textures.find(key);
    // The direct lookup comes first, so keys that are not file names are found and full paths skip
    // the path resolution.
    if (found == _textures.end()) found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return found != _textures.end() ? found->second : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = _textures.find(key);
    if (found == _textures.end()) found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (found == _textures.end()) return;
    found->second->release();
    _textures.erase(found);
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures) {
        if (entry.second == texture) return entry.first;
    }
    return "";
}

void TextureCache::removeAllTextures() {
    // Gives up only the cache's references. Textures held elsewhere live on, and loading such a
    // file again creates a second texture.
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // One reference is the cache's own. A texture whose autorelease is still pending counts 2
        // and survives until a later call.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    char line[kInfoLineSize];
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const unsigned long bpp = texture->getBitsPerPixelForFormat();
        // Computed from the pixel size and format: 256 x 256 at 32 bits is 262144 bytes, shown as
        // 256 KB.
        const unsigned long bytes = static_cast<unsigned long>(texture->getPixelsWide()) *
                                    static_cast<unsigned long>(texture->getPixelsHigh()) * bpp / 8;
        totalBytes += static_cast<uint32_t>(bytes);
        std::snprintf(line, sizeof line, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()),
                      static_cast<unsigned long>(texture->getPixelsWide()),
                      static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bpp),
                      bytes / 1024);
        info += line;
    }
    std::snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    info += line;
    return info;
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    // With no thread running there is nothing to join, so repeated calls do no harm. Resetting the
    // pointer is what lets addImageAsync start a new thread.
    if (_loadingThread) {
        _loadingThread->join();
        _loadingThread.reset();
    }
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
    if (!NinePatchImageParser::isNinePatchImage(path)) return;
    const NinePatchImageParser parser(
        image, Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())),
        false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

}  // namespace fern
