#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/net/UrlSession.h"
#include "network/DownloadTask.h"

namespace fern {
namespace network {

class DownloaderApple;
class DownloadTaskWrapper;

// The platform side of the downloader: the delegate of a URL session that runs data tasks (their
// bytes are handed to the owner in chunks) and file tasks (downloaded to a file, resumable), and
// reports to its owner's two callbacks on the main thread.
//
// Resume data lives in the temporary folder under a name made from a digest of the task's URL and
// destination, so two tasks cannot share it and no storage path can move it elsewhere; a file task
// that completes its download removes it.
class DownloaderAppleImpl : public host::UrlSessionDelegate,
                            public std::enable_shared_from_this<DownloaderAppleImpl> {
public:
    using TaskDict = std::map<std::shared_ptr<host::UrlSessionTask>, std::shared_ptr<DownloadTaskWrapper>>;

    DownloaderAppleImpl() = default;
    // init:hints: makes the session, whose delegate this object stays until doDestory.
    void init(DownloaderApple* owner, const DownloaderHints& hints);

    const DownloaderHints& getHints() const { return _hints; }
    std::shared_ptr<host::UrlSessionTask> createDataTask(const std::shared_ptr<const DownloadTask>& task);
    std::shared_ptr<host::UrlSessionTask> createFileTask(const std::shared_ptr<const DownloadTask>& task);
    // Stops every file task, keeping resume data for it, then drops the owner and ends the session.
    void doDestory();

    const std::shared_ptr<host::UrlSession>& downloadSession() const { return _downloadSession; }
    const TaskDict& taskDict() const { return _taskDict; }

    // Where a file task's resume data is kept.
    std::string resumeDataPath(const DownloadTask& task) const;
    // The file URL a storage path downloads to: "file://" and the path when it is absolute, the
    // documents folder's URL and the path when it is relative, nothing when it is a URL already.
    static std::string destinationURL(const std::string& storagePath);

    void didReceiveData(host::UrlSession& session, host::UrlSessionTask& dataTask,
                        const Bytes& data) override;
    void didWriteData(host::UrlSession& session, host::UrlSessionTask& downloadTask, long long bytesWritten,
                      long long totalBytesWritten, long long totalBytesExpectedToWrite) override;
    void didFinishDownloadingToURL(host::UrlSession& session, host::UrlSessionTask& downloadTask,
                                   const std::string& location) override;
    void didResumeAtOffset(host::UrlSession& session, host::UrlSessionTask& downloadTask,
                           long long fileOffset, long long expectedTotalBytes) override;
    void didCompleteWithError(host::UrlSession& session, host::UrlSessionTask& task,
                              const std::optional<host::Error>& error) override;

private:
    host::UrlRequest requestFor(const DownloadTask& task) const;
    std::shared_ptr<host::UrlSessionTask> enter(std::shared_ptr<host::UrlSessionTask> sessionTask,
                                                const std::shared_ptr<const DownloadTask>& task);
    std::shared_ptr<DownloadTaskWrapper> wrapperFor(host::UrlSessionTask& sessionTask) const;

    DownloaderApple* _outer = nullptr;
    DownloaderHints _hints;
    std::shared_ptr<host::UrlSession> _downloadSession;
    TaskDict _taskDict;
};

}  // namespace network
}  // namespace fern
