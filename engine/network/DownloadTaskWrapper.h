#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "network/DownloadTask.h"

namespace fern {
namespace network {

// What the downloader keeps of one running task: the task, and the data chunks a data task has
// received that the owner has not taken yet.
class DownloadTaskWrapper {
public:
    using Bytes = std::vector<unsigned char>;

    // init:
    explicit DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task);

    const std::shared_ptr<const DownloadTask>& get() const { return _task; }

    void addData(const Bytes& data);
    // Copies whole chunks, oldest first, while the next one still fits in what is left of `length`;
    // the first chunk that does not fit stops the copy. Answers the bytes copied.
    int64_t transferDataToBuffer(void* buffer, int64_t length);

    int64_t bytesReceived() const { return _bytesReceived; }
    void setBytesReceived(int64_t bytes) { _bytesReceived = bytes; }
    int64_t totalBytesReceived() const { return _totalBytesReceived; }
    void setTotalBytesReceived(int64_t bytes) { _totalBytesReceived = bytes; }

private:
    std::shared_ptr<const DownloadTask> _task;
    std::vector<Bytes> _dataArray;
    // Received and not yet transferred.
    int64_t _bytesReceived = 0;
    int64_t _totalBytesReceived = 0;
};

}  // namespace network
}  // namespace fern
