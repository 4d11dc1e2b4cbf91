#include "host/net/ImageDownloader.h"

#include <algorithm>
#include <list>
#include <map>
#include <mutex>

#include "host/net/HttpClient.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

// Most recent first; the map finds entries in the list.
class ImageCache {
public:
    static ImageCache& shared() {
        static ImageCache cache;
        return cache;
    }

    std::shared_ptr<const ImageDownloader::Bytes> find(const std::string& url) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _index.find(url);
        if (found == _index.end()) return nullptr;
        _entries.splice(_entries.begin(), _entries, found->second);
        return found->second->second;
    }

    void store(const std::string& url, std::shared_ptr<const ImageDownloader::Bytes> image) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (image->size() > ImageDownloader::kCacheCapacityBytes) return;
        eraseLocked(url);
        _entries.emplace_front(url, std::move(image));
        _index[url] = _entries.begin();
        _size += _entries.front().second->size();
        while (_size > ImageDownloader::kCacheCapacityBytes) eraseLocked(_entries.back().first);
    }

    void clear() {
        std::lock_guard<std::mutex> lock(_mutex);
        _entries.clear();
        _index.clear();
        _size = 0;
    }

private:
    using Entry = std::pair<std::string, std::shared_ptr<const ImageDownloader::Bytes>>;

    void eraseLocked(const std::string& url) {
        auto found = _index.find(url);
        if (found == _index.end()) return;
        _size -= found->second->second->size();
        _entries.erase(found->second);
        _index.erase(found);
    }

    std::mutex _mutex;
    std::list<Entry> _entries;
    std::map<std::string, std::list<Entry>::iterator> _index;
    size_t _size = 0;
};

}  // namespace

ImageDownloader::ImageDownloader() : _alive(std::make_shared<bool>(true)) {}

ImageDownloader::~ImageDownloader() {
    cancelAll();
}

std::shared_ptr<const ImageDownloader::Bytes> ImageDownloader::cachedImageForURL(const std::string& url) {
    return ImageCache::shared().find(url);
}

void ImageDownloader::clearCache() {
    ImageCache::shared().clear();
}

void ImageDownloader::downloadImageWithRequest(const UrlRequest& request, Completion completion) {
    if (auto cached = cachedImageForURL(request.url)) {
        if (completion) completion(cached, std::nullopt);
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    auto transfer = HttpClient::sendAsynchronousRequest(
        request, [alive, url = request.url, completion = std::move(completion)](const HttpResult& result) {
            if (alive.expired() || !completion) return;
            if (result.error) {
                completion(nullptr, result.error);
                return;
            }
            const long status = result.response.statusCode;
            if (status < 200 || status > 299) {
                completion(nullptr, Error::url(Error::BadServerResponse, "HTTP " + std::to_string(status)));
                return;
            }
            if (result.body.empty()) {
                completion(nullptr, Error::url(Error::BadServerResponse, "the picture is empty"));
                return;
            }
            auto image = std::make_shared<const Bytes>(result.body.begin(), result.body.end());
            ImageCache::shared().store(url, image);
            completion(image, std::nullopt);
        });
    _transfers.erase(std::remove_if(_transfers.begin(), _transfers.end(),
                                    [](const std::weak_ptr<UrlTransfer>& t) { return t.expired(); }),
                     _transfers.end());
    _transfers.push_back(transfer);
}

void ImageDownloader::cancelAll() {
    _alive = std::make_shared<bool>(true);
    for (auto& weak : _transfers) {
        if (auto transfer = weak.lock()) transfer->cancel();
    }
    _transfers.clear();
}

}  // namespace host
