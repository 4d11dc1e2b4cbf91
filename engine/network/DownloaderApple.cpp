/*
 * Forwards the engine's download requests to a shared implementation object, choosing the task
 * kind by storage path.
 */
#include "network/DownloaderApple.h"

#include "network/DownloaderAppleImpl.h"

namespace fern {
namespace network {

DownloaderApple::DownloaderApple(const DownloaderHints& hints)
    : _impl(std::make_shared<DownloaderAppleImpl>()) {
    _impl->init(this, hints);
}

DownloaderApple::~DownloaderApple() {
    // Ended explicitly, since releasing one shared_ptr does not destroy an object that has other
    // holders.
    _impl->doDestory();
}

void DownloaderApple::createCoTask(const std::shared_ptr<const DownloadTask>& task) {
    if (task->storagePath.empty()) {
        _impl->createDataTask(task);
    } else {
        _impl->createFileTask(task);
    }
}

}  // namespace network
}  // namespace fern
