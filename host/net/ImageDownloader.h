#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/app/Error.h"
#include "host/net/UrlRequest.h"
#include "host/views/Image.h"

namespace host {

// Fetches pictures by URL and decodes them (Image::imageWithData, with its bounds) on a worker thread,
// into a process-wide memory cache of decoded pictures. An address is fetched and decoded once however
// many downloaders ask for it meanwhile the same way (the same header fields, time-out and cache policy);
// each of them gets the same image. A request that asks differently is fetched on its own, as it asks.
// Each downloader serves one owner: when it is destroyed (or cancelAll is called) its completions are not
// called, and a fetch that nobody else waits for stops. Call from the main thread.
class ImageDownloader {
public:
    using Completion = std::function<void(std::shared_ptr<Image> image, const std::optional<Error>& error)>;

    // The cache keeps the most recent pictures up to this many bytes in all (decoded pixels and file).
    static constexpr size_t kCacheCapacityBytes = 32u << 20;

    ImageDownloader();
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // The cached picture of `url`, or null.
    static std::shared_ptr<Image> cachedImageForURL(const std::string& url);

    // A cached picture completes at once, before this returns. Otherwise the completion runs on the main
    // queue once the picture is fetched and decoded: with the image, or with a null image for bytes that
    // are not a picture that can be shown (logged), or with an error for a failed transfer, an HTTP status
    // outside 200-299 or an empty body.
    void downloadImageWithRequest(const UrlRequest& request, Completion completion);
    void cancelAll();

private:
    std::shared_ptr<bool> _alive;
};

}  // namespace host
