#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fern {
namespace network {

// The owner's own record of a running task, kept inside its DownloadTask.
class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

// One download asked of a downloader: a data task when the storage path is empty, else a file task.
class DownloadTask {
public:
    static constexpr int ERROR_NO_ERROR = 0;
    static constexpr int ERROR_FILE_OP_FAILED = -2;
    static constexpr int ERROR_IMPL_INTERNAL = -3;

    DownloadTask() = default;
    DownloadTask(std::string _identifier, std::string _requestURL, std::string _storagePath)
        : identifier(std::move(_identifier)),
          requestURL(std::move(_requestURL)),
          storagePath(std::move(_storagePath)) {}
    virtual ~DownloadTask() = default;

    std::string identifier;
    std::string requestURL;
    std::string storagePath;
    std::unique_ptr<IDownloadTask> _coTask;
};

struct DownloaderHints {
    // Not used by the platform's implementation.
    uint32_t countOfMaxProcessingTasks = 6;
    // 0: the platform's default time-out.
    uint32_t timeoutInSeconds = 45;
    // Names a file task's resume data.
    std::string tempFileNameSuffix = ".tmp";
};

}  // namespace network
}  // namespace fern
