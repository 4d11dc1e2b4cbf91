#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/DownloadTask.h"

namespace fern {
namespace network {

class DownloaderAppleImpl;

// The engine side of the platform's downloader: it starts tasks on its implementation and hears of
// them through two callbacks, always on the main thread.
class DownloaderApple {
public:
    // Copies up to `length` bytes received by a data task into `buffer`; answers how many it copied.
    using TransferDataToBuffer = std::function<int64_t(void* buffer, int64_t length)>;

    explicit DownloaderApple(const DownloaderHints& hints);
    // Ends the implementation: file tasks still running leave resume data to go on from next time.
    ~DownloaderApple();
    DownloaderApple(const DownloaderApple&) = delete;
    DownloaderApple& operator=(const DownloaderApple&) = delete;

    // Starts a data task (empty storage path) or a file task.
    void createCoTask(const std::shared_ptr<const DownloadTask>& task);

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected, TransferDataToBuffer& transferDataToBuffer)>
        onTaskProgress;
    // The byte vector is always empty here.
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr, std::vector<unsigned char>& data)>
        onTaskFinish;

private:
    std::shared_ptr<DownloaderAppleImpl> _impl;
};

}  // namespace network
}  // namespace fern
