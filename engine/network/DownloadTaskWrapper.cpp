/*
 * Queues received chunks for a data task and hands them out in arrival order, keeping the pending
 * and total counts in step.
 */
#include "network/DownloadTaskWrapper.h"

#include <cstring>

namespace fern {
namespace network {

DownloadTaskWrapper::DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task) : _task(std::move(task)) {
    _dataArray.reserve(8);
}

void DownloadTaskWrapper::addData(const Bytes& data) {
    _dataArray.push_back(data);
    _bytesReceived += static_cast<int64_t>(data.size());
    // Transfers do not lower this one.
    _totalBytesReceived += static_cast<int64_t>(data.size());
}

int64_t DownloadTaskWrapper::transferDataToBuffer(void* buffer, int64_t length) {
    int64_t copied = 0;
    size_t taken = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    for (; taken < _dataArray.size(); ++taken) {
        const Bytes& chunk = _dataArray[taken];
        const auto size = static_cast<int64_t>(chunk.size());
        // With chunks of 4, 6 and 2 bytes and length 11, it copies 10 and keeps the last.
        if (size > length - copied) break;
        if (size > 0) std::memcpy(out + copied, chunk.data(), chunk.size());
        copied += size;
    }
    // Erased once after the loop, so indices stay valid during it.
    _dataArray.erase(_dataArray.begin(), _dataArray.begin() + static_cast<std::ptrdiff_t>(taken));
    _bytesReceived -= copied;
    return copied;
}

}  // namespace network
}  // namespace fern
