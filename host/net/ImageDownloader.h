#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/net/UrlRequest.h"

namespace host {

class UrlTransfer;

// Fetches pictures by URL into a process-wide memory cache. Each downloader serves one owner: when it
// is destroyed (or cancelAll is called) its downloads stop and their completions are not called.
// The bytes are handed over as fetched; decoding them is the caller's part.
class ImageDownloader {
public:
    using Bytes = std::vector<unsigned char>;
    using Completion =
        std::function<void(std::shared_ptr<const Bytes> image, const std::optional<Error>& error)>;

    // The cache keeps the most recent pictures up to this many bytes in all.
    static constexpr size_t kCacheCapacityBytes = 32u << 20;

    ImageDownloader();
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // The cached picture of `url`, or null.
    static std::shared_ptr<const Bytes> cachedImageForURL(const std::string& url);
    static void clearCache();

    // A cached picture completes at once, before this returns. Otherwise the picture is fetched and the
    // completion runs on the main queue: with the bytes, or with an error for a failed transfer, an
    // HTTP status outside 200-299 or an empty body.
    void downloadImageWithRequest(const UrlRequest& request, Completion completion);
    void cancelAll();

private:
    std::shared_ptr<bool> _alive;
    std::vector<std::weak_ptr<UrlTransfer>> _transfers;
};

}  // namespace host
