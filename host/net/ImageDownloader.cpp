#include "host/net/ImageDownloader.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "host/app/LaunchRegistry.h"
#include "host/app/OperationQueue.h"
#include "host/app/RunLoop.h"
#include "host/net/HttpClient.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

size_t bytesOf(const Image& image) {
    return image.pixels().size() + image.pngRepresentation().size();
}

// Decoded pictures, most recent first; the map finds entries in the list.
class ImageCache {
public:
    static ImageCache& shared() {
        static ImageCache cache;
        return cache;
    }

    std::shared_ptr<Image> find(const std::string& url) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _index.find(url);
        if (found == _index.end()) return nullptr;
        _entries.splice(_entries.begin(), _entries, found->second);
        return found->second->second;
    }

    void store(const std::string& url, std::shared_ptr<Image> image) {
        std::lock_guard<std::mutex> lock(_mutex);
        const size_t size = bytesOf(*image);
        if (size > ImageDownloader::kCacheCapacityBytes) return;
        eraseLocked(url);
        _entries.emplace_front(url, std::move(image));
        _index[url] = _entries.begin();
        _size += size;
        while (_size > ImageDownloader::kCacheCapacityBytes) eraseLocked(_entries.back().first);
    }

    void clear() {
        std::lock_guard<std::mutex> lock(_mutex);
        _entries.clear();
        _index.clear();
        _size = 0;
    }

private:
    using Entry = std::pair<std::string, std::shared_ptr<Image>>;

    void eraseLocked(const std::string& url) {
        auto found = _index.find(url);
        if (found == _index.end()) return;
        _size -= bytesOf(*found->second->second);
        _entries.erase(found->second);
        _index.erase(found);
    }

    std::mutex _mutex;
    std::list<Entry> _entries;
    std::map<std::string, std::list<Entry>::iterator> _index;
    size_t _size = 0;
};

// One address being fetched, then decoded, with everyone waiting for it. Main thread only.
struct Pending {
    struct Waiter {
        std::weak_ptr<bool> owner;
        ImageDownloader::Completion completion;
    };
    // Tells this fetch's replies from those of an earlier fetch of the address that was cancelled.
    std::uint64_t serial = 0;
    // Set while fetching; null once the bytes are being decoded.
    std::shared_ptr<UrlTransfer> transfer;
    std::vector<Waiter> waiters;
};

std::map<std::string, Pending>& pendingPictures() {
    static std::map<std::string, Pending> pending;
    return pending;
}

// Ends the wait for `url`: every owner still there hears of it. They may ask for pictures again meanwhile.
void finish(const std::string& url, std::uint64_t serial, const std::shared_ptr<Image>& image,
            const std::optional<Error>& error) {
    auto found = pendingPictures().find(url);
    if (found == pendingPictures().end() || found->second.serial != serial) return;
    const std::vector<Pending::Waiter> waiters = std::move(found->second.waiters);
    pendingPictures().erase(found);
    for (const Pending::Waiter& waiter : waiters) {
        if (!waiter.owner.expired() && waiter.completion) waiter.completion(image, error);
    }
}

void decoded(const std::string& url, std::uint64_t serial, const std::shared_ptr<Image>& image) {
    if (image) ImageCache::shared().store(url, image);
    finish(url, serial, image, std::nullopt);
}

void fetched(const std::string& url, std::uint64_t serial, HttpResult& result) {
    auto found = pendingPictures().find(url);
    if (found == pendingPictures().end() || found->second.serial != serial) return;
    if (result.error) {
        finish(url, serial, nullptr, result.error);
        return;
    }
    const long status = result.response.statusCode;
    if (status < 200 || status > 299) {
        finish(url, serial, nullptr, Error::url(Error::BadServerResponse, "HTTP " + std::to_string(status)));
        return;
    }
    if (result.body.empty()) {
        finish(url, serial, nullptr, Error::url(Error::BadServerResponse, "the picture is empty"));
        return;
    }
    found->second.transfer.reset();
    // Decoding a screenful of pixels takes longer than a frame: it is done beside the main thread.
    OperationQueue::addOperationToNewQueue([url, serial, bytes = std::move(result.body)]() mutable {
        std::shared_ptr<Image> image = Image::imageWithData(std::move(bytes));
        dispatchMain([url, serial, image] { decoded(url, serial, image); });
    });
}

}  // namespace

ImageDownloader::ImageDownloader() : _alive(std::make_shared<bool>(true)) {}

ImageDownloader::~ImageDownloader() {
    cancelAll();
}

std::shared_ptr<Image> ImageDownloader::cachedImageForURL(const std::string& url) {
    return ImageCache::shared().find(url);
}

namespace {
// A new process has no picture cached.
const LaunchStepRegistration s_launchStep(LaunchStep::IMAGE_CACHE, [] { ImageCache::shared().clear(); });
}  // namespace

void ImageDownloader::downloadImageWithRequest(const UrlRequest& request, Completion completion) {
    if (auto cached = cachedImageForURL(request.url)) {
        if (completion) completion(cached, std::nullopt);
        return;
    }
    static std::uint64_t s_serial = 0;
    const bool underWay = pendingPictures().count(request.url) != 0;
    Pending& pending = pendingPictures()[request.url];
    pending.waiters.push_back({_alive, std::move(completion)});
    if (underWay) return;
    pending.serial = ++s_serial;
    pending.transfer = HttpClient::sendAsynchronousRequest(
        request,
        [url = request.url, serial = pending.serial](HttpResult& result) { fetched(url, serial, result); });
}

void ImageDownloader::cancelAll() {
    _alive = std::make_shared<bool>(true);
    // A fetch that nobody waits for any more stops; a decode under way finishes into the cache.
    for (auto it = pendingPictures().begin(); it != pendingPictures().end();) {
        std::vector<Pending::Waiter>& waiters = it->second.waiters;
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [](const Pending::Waiter& waiter) { return waiter.owner.expired(); }),
                      waiters.end());
        if (waiters.empty() && it->second.transfer) {
            it->second.transfer->cancel();
            it = pendingPictures().erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace host
