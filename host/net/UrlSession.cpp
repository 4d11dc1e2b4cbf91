/*
 * Runs data and download tasks and reports them to a session's delegate on the main queue. Once a
 * task is resumed, its handlers work on the transfer thread, keep the status, file and byte counts
 * there, and post copies of what the delegate should hear. The session owns each task until its
 * completion event removes it, while the task holds the session only weakly. Resume data links two
 * downloads: one leaves a partial file and a record of it, and a later one reopens that file and
 * goes on from the recorded offset.
 */
#include "host/net/UrlSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/app/Log.h"
#include "host/data/Paths.h"
#include "host/data/PropertyList.h"
#include "host/app/RunLoop.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

// Resume data is a small property list: where to fetch from, and the partial file in the temporary
// folder (by name only, so it cannot point anywhere else) with how many of its bytes are good.
constexpr const char* kResumeURL = "NSURLSessionDownloadURL";
constexpr const char* kResumeTimeout = "NSURLSessionResumeTimeoutInterval";
constexpr const char* kResumeTempFile = "NSURLSessionResumeInfoTempFileName";
constexpr const char* kResumeBytes = "NSURLSessionResumeBytesReceived";

// The entries of resume data after checking: the URL is not empty, the name has no folder part and
// the offset is not negative.
struct ResumeRecord {
    UrlRequest request;
    std::string tempFileName;
    long long offset = 0;
};

// The name is later joined to the temporary folder, so a slash or ".." could lead out of it, and a
// NUL would cut the path short once it is passed on as a C string.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<ResumeRecord> readResumeData(const UrlSession::Bytes& data) {
    std::optional<PlistValue> root =
        PropertyList::parse(reinterpret_cast<const char*>(data.data()), data.size());
    if (!root || root->type() != PlistValue::Type::Dictionary) return std::nullopt;
    const PlistValue::Dictionary& entries = root->dictionary();
    auto url = entries.find(kResumeURL);
    auto name = entries.find(kResumeTempFile);
    auto bytes = entries.find(kResumeBytes);
    if (url == entries.end() || !url->second.isString() || url->second.string().empty()) return std::nullopt;
    if (name == entries.end() || !name->second.isString() || !isPlainFileName(name->second.string())) {
        return std::nullopt;
    }
    if (bytes == entries.end() || !bytes->second.isNumber() || bytes->second.integerValue() < 0)
        return std::nullopt;
    ResumeRecord record;
    record.request.url = url->second.string();
    auto timeout = entries.find(kResumeTimeout);
    // The timeout is the one optional entry: if it is missing, not a number or not above zero, the
    // request keeps its default of 60 seconds.
    if (timeout != entries.end() && timeout->second.isNumber() && timeout->second.doubleValue() > 0) {
        record.request.timeoutInterval = timeout->second.doubleValue();
    }
    record.tempFileName = name->second.string();
    record.offset = bytes->second.integerValue();
    return record;
}

long long fileSize(const std::string& path) {
    struct stat info;
    // A missing file, or one that is not a regular file, gives -1. That is below any accepted
    // offset, so a single comparison in downloadTaskWithResumeData covers both a lost and a
    // shortened file.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

}  // namespace

// ---- UrlSessionTask ----

UrlSessionTask::UrlSessionTask(std::weak_ptr<UrlSession> session, Kind kind, unsigned long identifier,
                               UrlRequest request)
    : _session(std::move(session)), _kind(kind), _identifier(identifier), _request(std::move(request)) {}

UrlSessionTask::~UrlSessionTask() {
    closeFile();
}

void UrlSessionTask::resume() {
    if (_started || _cancelled) return;
    _started = true;
    // A task that was doomed when it was made reports through onComplete like a real transfer, so
    // the delegate sees the usual last call and the session drops the task.
    if (_startFailure) {
        post([error = *_startFailure](UrlSession& session, UrlSessionTask& task) { task.onComplete(error); },
             true);
        return;
    }
    startTransfer();
}

void UrlSessionTask::cancel() {
    if (_cancelled) return;
    // Set before the transfer is stopped: from here on post drops events already queued, such as
    // pieces of data, except those marked to run even if cancelled.
    _cancelled = true;
    if (_transfer) {
        _transfer->cancel();
    } else {
        // Never started: nothing on the transfer thread will report it.
        post([](UrlSession&,
                UrlSessionTask& task) { task.onComplete(Error::url(Error::Cancelled, "cancelled")); },
             true);
    }
}

void UrlSessionTask::cancelByProducingResumeData(std::function<void(std::optional<Bytes>)> completion) {
    // A data task, a cancelled task and one without a transfer have nothing to go on from. The
    // empty answer is queued before cancel queues its own report, and has to be marked to run even
    // if cancelled because cancel sets the flag at once.
    if (_kind != Kind::Download || _cancelled || !_transfer) {
        post(
            [completion](UrlSession&, UrlSessionTask&) {
                if (completion) completion(std::nullopt);
            },
            true);
        cancel();
        return;
    }
    _resumeDataCompletion = std::move(completion);
    // Both members are set before cancel, since onComplete may read the flag on the transfer
    // thread as soon as the transfer stops. The flag is atomic for that reason; the completion
    // function is used only on the main queue.
    _producingResumeData = true;
    cancel();
}

void UrlSessionTask::startTransfer() {
    if (_kind == Kind::Download) {
        const std::string folder = Paths::temporary();
        if (_tempFilePath.empty()) {
            std::string pattern = folder + "/CFNetworkDownload_XXXXXX.tmp";
            // mkstemps replaces the six X's, creates the file and opens it in one step, so two
            // downloads cannot get the same name. The 4 is the length of the ".tmp" suffix it must
            // leave alone.
            const int descriptor = ::mkstemps(pattern.data(), 4);
            if (descriptor >= 0) {
                _tempFilePath = pattern;
                _file = ::fdopen(descriptor, "wb");
                // fdopen takes over the descriptor only when it succeeds, so after a failure it
                // has to be closed here.
                if (!_file) ::close(descriptor);
            }
        } else {
            // Mode "r+b" keeps the existing bytes, where "wb" would empty the file. The file is
            // then cut to the recorded offset: with 5000 bytes on disk and an offset of 4096, the
            // last 904 go and writing continues at 4096. If the cut fails, closeFile leaves _file
            // null and the check below reports it.
            _file = std::fopen(_tempFilePath.c_str(), "r+b");
            if (_file && ::ftruncate(::fileno(_file), _resumeOffset) == 0) {
                std::fseek(_file, 0, SEEK_END);
            } else if (_file) {
                closeFile();
            }
        }
        if (!_file) {
            const std::string text = "cannot open a download file in " + folder + ": " + std::strerror(errno);
            post([text](UrlSession&,
                        UrlSessionTask& task) { task.onComplete(Error::url(Error::CannotCreateFile, text)); },
                 true);
            return;
        }
        // Starts from the bytes already on disk, so the totals told to the delegate cover the
        // whole file and not just this run.
        _written = _resumeOffset;
    }

    auto self = shared_from_this();
    UrlTransfer::Settings settings;
    settings.request = _request;
    settings.resumeOffset = _resumeOffset;
    UrlTransfer::Handlers handlers;
    handlers.response = [self](const UrlResponse& response) { self->onResponse(response); };
    handlers.data = [self](const char* bytes, size_t length, Error& failure) {
        return self->onData(bytes, length, failure);
    };
    handlers.complete = [self](const std::optional<Error>& error) { self->onComplete(error); };
    // The file, its path and the counts must be ready before this call, because the handlers use
    // them on the transfer thread.
    _transfer = UrlTransfer::start(std::move(settings), std::move(handlers));
}

void UrlSessionTask::onResponse(const UrlResponse& response) {
    _status = response.statusCode;
    // Other statuses leave the file and the totals untouched; onData and onComplete turn them into
    // an error.
    if (_status < 200 || _status > 299) return;
    const long long length = response.expectedContentLength;
    if (_kind == Kind::Download && _resumeOffset > 0) {
        if (_status == 206) {
            // A partial answer's length covers only the remainder: an offset of 4096 and a length
            // of 1000 make a total of 5096.
            _totalExpected = length < 0 ? kTransferSizeUnknown : _resumeOffset + length;
            post([offset = _resumeOffset, total = _totalExpected](UrlSession& session, UrlSessionTask& task) {
                task._expected = total;
                if (auto delegate = session._delegate)
                    delegate->didResumeAtOffset(session, task, offset, total);
            });
            return;
        }
        // The server sent the whole resource again: start the file over.
        if (_file && ::ftruncate(::fileno(_file), 0) == 0) std::fseek(_file, 0, SEEK_SET);
        // With the offset cleared the task counts as a plain download from here on: progress
        // starts at zero, and new resume data would describe only what is written from now.
        _resumeOffset = 0;
        _written = 0;
    }
    _totalExpected = length < 0 ? kTransferSizeUnknown : length;
    // _expected is set inside the event because callers read it through its accessor;
    // _totalExpected is the copy that the transfer thread works with.
    post([total = _totalExpected](UrlSession&, UrlSessionTask& task) { task._expected = total; });
}

bool UrlSessionTask::onData(const char* bytes, size_t length, Error& failure) {
    // An error page is refused at its first piece, before any of it can reach the delegate or the
    // file.
    if (_status < 200 || _status > 299) {
        failure =
            Error::url(Error::BadServerResponse, "HTTP " + std::to_string(_status) + " " +
                                                     UrlResponse::localizedStringForStatusCode(_status));
        return false;
    }
    if (_kind == Kind::Data) {
        post([data = Bytes(bytes, bytes + length)](UrlSession& session, UrlSessionTask& task) {
            task._received += static_cast<long long>(data.size());
            if (auto delegate = session._delegate) delegate->didReceiveData(session, task, data);
        });
        return true;
    }
    // fwrite may only fill a buffer, so success here does not yet mean the bytes are in the file;
    // the flush in onComplete catches a late failure.
    if (!_file || std::fwrite(bytes, 1, length, _file) != length) {
        failure = Error::url(Error::CannotWriteToFile, "cannot write the download file " + _tempFilePath);
        return false;
    }
    _written += static_cast<long long>(length);
    // The numbers are captured by value, as _written may have moved on by the time the event runs.
    // Pieces of 100 and 50 bytes report 100 of 100, then 50 of 150.
    post([chunk = static_cast<long long>(length), total = _written, expected = _totalExpected](
             UrlSession& session, UrlSessionTask& task) {
        task._received = total;
        if (auto delegate = session._delegate) delegate->didWriteData(session, task, chunk, total, expected);
    });
    return true;
}

void UrlSessionTask::onComplete(std::optional<Error> error) {
    // An error response without a body never reaches onData, so the status is tested again here.
    // Status 0 means that no response head came, and the outcome is left as it was given.
    if (!error && _status != 0 && (_status < 200 || _status > 299)) {
        error = Error::url(Error::BadServerResponse, "HTTP " + std::to_string(_status) + " " +
                                                         UrlResponse::localizedStringForStatusCode(_status));
    }
    // Noted before closeFile clears the pointer; the event below needs it to tell whether there
    // was a file to hand over.
    const bool hadFile = _file != nullptr;
    // An earlier error is kept, so the delegate hears the first cause and not a flush failure that
    // followed it.
    if (_file && std::fflush(_file) != 0 && !error) {
        error = Error::url(Error::CannotWriteToFile, "cannot write the download file " + _tempFilePath);
    }
    closeFile();

    std::optional<Bytes> resumeData;
    // Made only after the file is closed, so the byte count in the record is not ahead of bytes
    // still sitting in the buffer.
    if (_producingResumeData) resumeData = makeResumeData();
    const bool keepFile = resumeData.has_value();
    const std::string path = _tempFilePath;
    auto removeFile = [path] {
        if (!path.empty()) std::remove(path.c_str());
    };

    post(
        [error, resumeData, keepFile, hadFile, path, removeFile](UrlSession& session, UrlSessionTask& task) {
            // The order matters: resume data goes out first, then the finished file, which is
            // removed as soon as the delegate's call returns, and the completion last. The
            // function is moved out and cleared before it is called, so it cannot run twice.
            if (task._resumeDataCompletion) {
                auto completion = std::move(task._resumeDataCompletion);
                task._resumeDataCompletion = nullptr;
                completion(resumeData);
            }
            auto delegate = session._delegate;
            if (!error && task._kind == Kind::Download && hadFile && delegate) {
                delegate->didFinishDownloadingToURL(session, task, path);
            }
            // The partial file stays only when resume data was made, since that data refers to it
            // by name.
            if (!keepFile) removeFile();
            if (delegate) delegate->didCompleteWithError(session, task, error);
            // Takes the task off the session's list. The event that is running still holds the
            // task, so it is not destroyed before this returns.
            session.taskDidComplete(task);
        },
        true);
}

void UrlSessionTask::closeFile() {
    if (_file) std::fclose(_file);
    _file = nullptr;
}

std::optional<UrlSessionTask::Bytes> UrlSessionTask::makeResumeData() const {
    // With no bytes written there is nothing to continue, and a plain new download does the same
    // job.
    if (_kind != Kind::Download || _tempFilePath.empty() || _written <= 0) return std::nullopt;
    // No status yet only when stopped before a resumed transfer's answer: the partial file still holds.
    if (_status != 0 && _status != 200 && _status != 206) return std::nullopt;
    // Only the part of the path after the last slash is stored, which is the form readResumeData
    // accepts. Of the request, the URL and timeout are kept, so a resumed task starts without
    // extra header fields.
    PlistValue::Dictionary record{
        {kResumeURL, _request.url},
        {kResumeTimeout, _request.timeoutInterval},
        {kResumeTempFile, _tempFilePath.substr(_tempFilePath.rfind('/') + 1)},
        {kResumeBytes, _written},
    };
    const std::string text = PropertyList::serialize(PlistValue(std::move(record)));
    return Bytes(text.begin(), text.end());
}

void UrlSessionTask::post(std::function<void(UrlSession&, UrlSessionTask&)> event, bool evenIfCancelled) {
    auto self = shared_from_this();
    RunLoop::main().post([self, event = std::move(event), evenIfCancelled] {
        // The session is locked for the length of the event. If it has gone, the event is dropped,
        // even one marked to run despite a cancel.
        std::shared_ptr<UrlSession> session = self->_session.lock();
        if (!session || (self->_cancelled && !evenIfCancelled)) return;
        event(*session, *self);
    });
}

// ---- UrlSession ----

std::shared_ptr<UrlSession> UrlSession::sessionWithDelegate(std::shared_ptr<UrlSessionDelegate> delegate) {
    return std::make_shared<UrlSession>(std::move(delegate));
}

UrlSession::UrlSession(std::shared_ptr<UrlSessionDelegate> delegate) : _delegate(std::move(delegate)) {}

std::shared_ptr<UrlSessionTask> UrlSession::makeTask(UrlSessionTask::Kind kind, const UrlRequest& request) {
    // weak_from_this gives an empty pointer unless a shared_ptr owns the session, and post would
    // then drop all the task's events; sessionWithDelegate takes care of that.
    auto task = std::make_shared<UrlSessionTask>(weak_from_this(), kind, _nextIdentifier++, request);
    if (_invalidated) {
        task->_startFailure = Error::url(Error::Cancelled, "the session has been invalidated");
        // Marked as cancelled so that a later resume or cancel does nothing, and the failure
        // queued below is reported once without waiting for resume.
        task->_cancelled = true;
        task->post([](UrlSession&, UrlSessionTask& task) { task.onComplete(*task._startFailure); }, true);
    }
    _tasks.push_back(task);
    return task;
}

std::shared_ptr<UrlSessionTask> UrlSession::dataTaskWithRequest(const UrlRequest& request) {
    return makeTask(UrlSessionTask::Kind::Data, request);
}

std::shared_ptr<UrlSessionTask> UrlSession::downloadTaskWithRequest(const UrlRequest& request) {
    return makeTask(UrlSessionTask::Kind::Download, request);
}

std::shared_ptr<UrlSessionTask> UrlSession::downloadTaskWithResumeData(const Bytes& resumeData) {
    std::optional<ResumeRecord> record = readResumeData(resumeData);
    if (!record) {
        log("host: resume data cannot be read");
        // The empty request is never sent, because resume looks at _startFailure before it starts
        // a transfer.
        auto task = makeTask(UrlSessionTask::Kind::Download, UrlRequest());
        // On an invalidated session makeTask has already set a failure and queued its report, so
        // that one stays.
        if (!task->_startFailure) {
            task->_startFailure = Error::url(Error::CannotResumeDownload, "the resume data cannot be read");
        }
        return task;
    }
    auto task = makeTask(UrlSessionTask::Kind::Download, record->request);
    const std::string path = Paths::temporary() + "/" + record->tempFileName;
    // The file must hold at least the recorded bytes: for an offset of 4096, a size of 5000 will
    // do, but 4000 or -1 will not. In that case the path stays empty and startTransfer creates a
    // new file.
    if (fileSize(path) >= record->offset) {
        task->_tempFilePath = path;
        task->_resumeOffset = record->offset;
    } else {
        log("host: the partial download %s is gone; starting again", record->tempFileName.c_str());
    }
    return task;
}

void UrlSession::invalidateAndCancel() {
    if (_invalidated) return;
    _invalidated = true;
    // Walks a copy, so that a change to _tasks during the loop cannot upset it.
    for (auto& task : std::vector<std::shared_ptr<UrlSessionTask>>(_tasks)) task->cancel();
    // Needed for a session without tasks, as no completion would come later to let the delegate
    // go.
    releaseDelegateWhenIdle();
}

void UrlSession::taskDidComplete(UrlSessionTask& task) {
    _tasks.erase(
        std::remove_if(_tasks.begin(), _tasks.end(),
                       [&task](const std::shared_ptr<UrlSessionTask>& t) { return t.get() == &task; }),
        _tasks.end());
    releaseDelegateWhenIdle();
}

void UrlSession::releaseDelegateWhenIdle() {
    // Runs after each completion as well as on invalidation, and goes on only when the session is
    // invalidated, its last task has left the list and the delegate is still held.
    if (!_invalidated || !_tasks.empty() || !_delegate) return;
    // Later on the main queue: the delegate may be the caller of invalidateAndCancel.
    RunLoop::main().post([self = shared_from_this()] { self->_delegate.reset(); });
}

}  // namespace host
