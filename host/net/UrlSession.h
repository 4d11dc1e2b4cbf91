#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Error.h"
#include "host/net/UrlRequest.h"
#include "host/net/UrlResponse.h"

namespace host {

class UrlSession;
class UrlSessionTask;
class UrlTransfer;

// What a URL session tells its delegate, always on the main queue. A task's last call is
// didCompleteWithError.
class UrlSessionDelegate {
public:
    using Bytes = std::vector<unsigned char>;

    virtual ~UrlSessionDelegate() = default;
    // A data task's next piece of body.
    virtual void didReceiveData(UrlSession& session, UrlSessionTask& dataTask, const Bytes& data) {}
    // A download task wrote bytes to its file; the expected total is -1 when the server gave no length.
    virtual void didWriteData(UrlSession& session, UrlSessionTask& downloadTask, long long bytesWritten,
                              long long totalBytesWritten, long long totalBytesExpectedToWrite) {}
    // A download task's whole file lies at `location` (a path), until this call returns.
    virtual void didFinishDownloadingToURL(UrlSession& session, UrlSessionTask& downloadTask,
                                           const std::string& location) {}
    // A download task from resume data goes on from `fileOffset`.
    virtual void didResumeAtOffset(UrlSession& session, UrlSessionTask& downloadTask, long long fileOffset,
                                   long long expectedTotalBytes) {}
    virtual void didCompleteWithError(UrlSession& session, UrlSessionTask& task,
                                      const std::optional<Error>& error) {}
};

// One transfer of a URL session: a data task hands the body over in pieces, a download task writes it
// to a file in the temporary folder and can stop with resume data to go on later.
class UrlSessionTask : public std::enable_shared_from_this<UrlSessionTask> {
public:
    using Bytes = std::vector<unsigned char>;
    enum class Kind { Data, Download };
    // The expected byte count before the response says, or when it never does.
    static constexpr long long kTransferSizeUnknown = -1;

    Kind kind() const { return _kind; }
    unsigned long taskIdentifier() const { return _identifier; }
    const UrlRequest& originalRequest() const { return _request; }
    long long countOfBytesExpectedToReceive() const { return _expected; }
    long long countOfBytesReceived() const { return _received; }

    // Starts the transfer (only the first call does anything).
    void resume();
    void cancel();
    // For a download task: stops it and hands over, on the main queue, resume data to go on with
    // later, or nothing when there is nothing to go on from. The task then completes as cancelled.
    void cancelByProducingResumeData(std::function<void(std::optional<Bytes> resumeData)> completion);

    UrlSessionTask(std::weak_ptr<UrlSession> session, Kind kind, unsigned long identifier,
                   UrlRequest request);
    ~UrlSessionTask();

private:
    friend class UrlSession;

    void startTransfer();
    // Transfer-thread side.
    void onResponse(const UrlResponse& response);
    bool onData(const char* bytes, size_t length, Error& failure);
    void onComplete(std::optional<Error> error);
    void closeFile();
    std::optional<Bytes> makeResumeData() const;
    // Runs `event` on the main queue unless the task was cancelled in between (completion always runs).
    void post(std::function<void(UrlSession&, UrlSessionTask&)> event, bool evenIfCancelled = false);

    std::weak_ptr<UrlSession> _session;
    Kind _kind;
    unsigned long _identifier;
    UrlRequest _request;
    long long _expected = kTransferSizeUnknown;
    long long _received = 0;
    bool _started = false;
    bool _cancelled = false;
    std::shared_ptr<UrlTransfer> _transfer;
    std::function<void(std::optional<Bytes>)> _resumeDataCompletion;
    // Set for a task made from resume data that cannot be used.
    std::optional<Error> _startFailure;

    // Download file, used on the transfer thread once the transfer runs.
    std::string _tempFilePath;
    std::FILE* _file = nullptr;
    long long _resumeOffset = 0;
    long long _written = 0;
    long long _totalExpected = kTransferSizeUnknown;
    long _status = 0;
    std::atomic<bool> _producingResumeData{false};
};

// The platform's URL transfer service with the default configuration: tasks run on the transfer
// thread, and the delegate hears of them on the main queue. The session keeps its delegate until it
// has been invalidated and its last task has reported its completion.
//
// Unlike the bare protocol, a task whose response has an HTTP status outside 200-299 fails with a bad
// server response error, and its body is neither handed over nor kept as the downloaded file.
class UrlSession : public std::enable_shared_from_this<UrlSession> {
public:
    using Bytes = std::vector<unsigned char>;

    static std::shared_ptr<UrlSession> sessionWithDelegate(std::shared_ptr<UrlSessionDelegate> delegate);

    std::shared_ptr<UrlSessionTask> dataTaskWithRequest(const UrlRequest& request);
    std::shared_ptr<UrlSessionTask> downloadTaskWithRequest(const UrlRequest& request);
    // A download task that goes on from where the resume data was made. Data that cannot be read
    // gives a task that fails with CannotResumeDownload once resumed; when the partial file has gone,
    // the download starts again from the beginning.
    std::shared_ptr<UrlSessionTask> downloadTaskWithResumeData(const Bytes& resumeData);

    // Cancels every task; no new task can be made (those asked for fail at once).
    void invalidateAndCancel();

    explicit UrlSession(std::shared_ptr<UrlSessionDelegate> delegate);

private:
    friend class UrlSessionTask;

    std::shared_ptr<UrlSessionTask> makeTask(UrlSessionTask::Kind kind, const UrlRequest& request);
    void taskDidComplete(UrlSessionTask& task);
    void releaseDelegateWhenIdle();

    std::shared_ptr<UrlSessionDelegate> _delegate;
    std::vector<std::shared_ptr<UrlSessionTask>> _tasks;
    unsigned long _nextIdentifier = 1;
    bool _invalidated = false;
};

}  // namespace host
