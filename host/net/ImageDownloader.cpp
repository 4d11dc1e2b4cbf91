#include "host/net/ImageDownloader.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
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

// A fetch: the address and how it is asked for. Requests share a fetch only when all of it is the same,
// so that none of them loses its header fields or its time-out to another's.
using Fetch = std::tuple<std::string, std::vector<std::pair<std::string, std::string>>, double, int>;

Fetch fetchOf(const UrlRequest& request) {
    return {request.url, request.headerFields, request.timeoutInterval, request.cachePolicy};
}

const std::string& urlOf(const Fetch& fetch) {
    return std::get<0>(fetch);
}

// One fetch under way, then its bytes being decoded, with everyone waiting for it. Main thread only.
struct Pending {
    struct Waiter {
        std::weak_ptr<bool> owner;
        ImageDownloader::Completion completion;
    };
    // Tells this fetch's replies from those of an earlier one asked the same way that was cancelled.
    std::uint64_t serial = 0;
    // Set while fetching; null once the bytes are being decoded.
    std::shared_ptr<UrlTransfer> transfer;
    std::vector<Waiter> waiters;
};

std::map<Fetch, Pending>& pendingPictures() {
    static std::map<Fetch, Pending> pending;
    return pending;
}

// Ends the wait for `fetch`: every owner still there hears of it. They may ask for pictures again meanwhile.
void finish(const Fetch& fetch, std::uint64_t serial, const std::shared_ptr<Image>& image,
            const std::optional<Error>& error) {
    auto found = pendingPictures().find(fetch);
    if (found == pendingPictures().end() || found->second.serial != serial) return;
    const std::vector<Pending::Waiter> waiters = std::move(found->second.waiters);
    pendingPictures().erase(found);
    for (const Pending::Waiter& waiter : waiters) {
        if (!waiter.owner.expired() && waiter.completion) waiter.completion(image, error);
    }
}

void decoded(const Fetch& fetch, std::uint64_t serial, const std::shared_ptr<Image>& image) {
    if (image) ImageCache::shared().store(urlOf(fetch), image);
    finish(fetch, serial, image, std::nullopt);
}

void fetched(const Fetch& fetch, std::uint64_t serial, HttpResult& result) {
    auto found = pendingPictures().find(fetch);
    if (found == pendingPictures().end() || found->second.serial != serial) return;
    if (result.error) {
        finish(fetch, serial, nullptr, result.error);
        return;
    }
    const long status = result.response.statusCode;
    if (status < 200 || status > 299) {
        finish(fetch, serial, nullptr,
               Error::url(Error::BadServerResponse, "HTTP " + std::to_string(status)));
        return;
    }
    if (result.body.empty()) {
        finish(fetch, serial, nullptr, Error::url(Error::BadServerResponse, "the picture is empty"));
        return;
    }
    found->second.transfer.reset();
    // Decoding a screenful of pixels takes longer than a frame: it is done beside the main thread.
    OperationQueue::addOperationToNewQueue([fetch, serial, bytes = std::move(result.body)]() mutable {
        std::shared_ptr<Image> image = Image::imageWithData(std::move(bytes));
        dispatchMain([fetch, serial, image] { decoded(fetch, serial, image); });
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
    auto [found, isNew] = pendingPictures().try_emplace(fetchOf(request));
    Pending& pending = found->second;
    pending.waiters.push_back({_alive, std::move(completion)});
    if (!isNew) return;
    pending.serial = ++s_serial;
    pending.transfer = HttpClient::sendAsynchronousRequest(
        request, [fetch = found->first, serial = pending.serial](HttpResult& result) {
            fetched(fetch, serial, result);
        });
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
