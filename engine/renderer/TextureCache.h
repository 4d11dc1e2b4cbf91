#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"
#include "base/Scheduler.h"
#include "renderer/Image.h"

namespace fern {

class Texture2D;

// One asynchronous request: decoded on the loader thread into its own image, turned into a texture on the
// main thread.
struct AsyncStruct {
    AsyncStruct(const std::string& fn, const std::function<void(Texture2D*)>& f)
        : filename(fn), callback(f) {}

    std::string filename;
    // Emptied by unbinding; only the main thread touches it.
    std::function<void(Texture2D*)> callback;
    Image image;
    bool loadSuccess = false;
};

// Every texture loaded from a file, once, under the file's full path. Loads on the main thread, or decodes
// on one loader thread and makes the textures on the main thread once per frame, calling the requesters
// back in request order.
class TextureCache : public Ref {
public:
    TextureCache();
    // Ends the loader thread; requests not yet delivered are dropped without their callbacks.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // Null when the file is missing or does not decode, or GL cannot take the image. The cache owns the
    // texture.
    Texture2D* addImage(const std::string& filepath);
    // The texture already under `key`, or a new one from the image; null when GL cannot take the image.
    Texture2D* addImage(Image* image, const std::string& key);

    // The callback always runs on the main thread: at once for a cached or missing file, otherwise in the
    // frame after the image is decoded, with the texture or null.
    virtual void addImageAsync(const std::string& filepath, const std::function<void(Texture2D*)>& callback);
    // The requests for the file still complete and cache their texture, but call nobody back.
    virtual void unbindImageAsync(const std::string& filename);
    virtual void unbindAllImageAsync();

    // Under `key`, else under the key's full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // The key of the texture, or "".
    std::string getTextureFilePath(Texture2D* texture) const;
    void removeAllTextures();
    // Those only the cache holds.
    void removeUnusedTextures();
    // One line per texture and a total, in the map's order.
    std::string getCachedTextureInfo() const;

    // Ends the loader thread after the image it is decoding.
    void waitForQuit();

    // For ".9.png" files: the marks of the whole image become the texture's cap insets.
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

protected:
    // Main thread, every frame while requests are outstanding.
    void addImageAsyncCallBack(float dt);
    // The loader thread's body.
    void loadImage();

private:
    static ScheduleSelector collectSelector();
    // The texture, or null when GL cannot take the image; ".9.png" files get their cap insets.
    Texture2D* makeTexture(Image* image, const std::string& path);
    void stopCollecting();

    std::unique_ptr<std::thread> _loadingThread;
    std::deque<AsyncStruct*> _asyncStructQueue;
    std::deque<AsyncStruct*> _requestQueue;
    std::deque<AsyncStruct*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*> _textures;
    // The scheduler the collection runs on, retained while it is scheduled.
    Scheduler* _collectingScheduler = nullptr;
};

}  // namespace fern
