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
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(url);
        if (found == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }

    void store(const std::string& url, std::shared_ptr<const ImageDownloader::Bytes> image) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (image->size() > ImageDownloader::kCacheCapacityBytes) return;
        eraseLocked(url);
        entries_.emplace_front(url, std::move(image));
        index_[url] = entries_.begin();
        size_ += entries_.front().second->size();
        while (size_ > ImageDownloader::kCacheCapacityBytes) eraseLocked(entries_.back().first);
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        index_.clear();
        size_ = 0;
    }

private:
    using Entry = std::pair<std::string, std::shared_ptr<const ImageDownloader::Bytes>>;

    void eraseLocked(const std::string& url) {
        auto found = index_.find(url);
        if (found == index_.end()) return;
        size_ -= found->second->second->size();
        entries_.erase(found->second);
        index_.erase(found);
    }

    std::mutex mutex_;
    std::list<Entry> entries_;
    std::map<std::string, std::list<Entry>::iterator> index_;
    size_t size_ = 0;
};

}  // namespace

ImageDownloader::ImageDownloader() : alive_(std::make_shared<bool>(true)) {}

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
    std::weak_ptr<bool> alive = alive_;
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
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [](const std::weak_ptr<UrlTransfer>& t) { return t.expired(); }),
                     transfers_.end());
    transfers_.push_back(transfer);
}

void ImageDownloader::cancelAll() {
    alive_ = std::make_shared<bool>(true);
    for (auto& weak : transfers_) {
        if (auto transfer = weak.lock()) transfer->cancel();
    }
    transfers_.clear();
}

}  // namespace host
