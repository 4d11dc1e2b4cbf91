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

struct ResumeRecord {
    UrlRequest request;
    std::string tempFileName;
    long long offset = 0;
};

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
    if (bytes == entries.end() || !bytes->second.isNumber() || bytes->second.integerValue() < 0) return std::nullopt;
    ResumeRecord record;
    record.request.url = url->second.string();
    auto timeout = entries.find(kResumeTimeout);
    if (timeout != entries.end() && timeout->second.isNumber() && timeout->second.doubleValue() > 0) {
        record.request.timeoutInterval = timeout->second.doubleValue();
    }
    record.tempFileName = name->second.string();
    record.offset = bytes->second.integerValue();
    return record;
}

long long fileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

}  // namespace

// ---- UrlSessionTask ----

UrlSessionTask::UrlSessionTask(std::weak_ptr<UrlSession> session, Kind kind, unsigned long identifier,
                               UrlRequest request)
    : session_(std::move(session)), kind_(kind), identifier_(identifier), request_(std::move(request)) {}

UrlSessionTask::~UrlSessionTask() {
    closeFile();
}

void UrlSessionTask::resume() {
    if (started_ || cancelled_) return;
    started_ = true;
    if (startFailure_) {
        post([error = *startFailure_](UrlSession& session, UrlSessionTask& task) {
            task.onComplete(error);
        }, true);
        return;
    }
    startTransfer();
}

void UrlSessionTask::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    if (transfer_) {
        transfer_->cancel();
    } else {
        // Never started: nothing on the transfer thread will report it.
        post([](UrlSession&, UrlSessionTask& task) {
            task.onComplete(Error::url(Error::Cancelled, "cancelled"));
        }, true);
    }
}

void UrlSessionTask::cancelByProducingResumeData(std::function<void(std::optional<Bytes>)> completion) {
    if (kind_ != Kind::Download || cancelled_ || !transfer_) {
        post([completion](UrlSession&, UrlSessionTask&) {
            if (completion) completion(std::nullopt);
        }, true);
        cancel();
        return;
    }
    resumeDataCompletion_ = std::move(completion);
    producingResumeData_ = true;
    cancel();
}

void UrlSessionTask::startTransfer() {
    if (kind_ == Kind::Download) {
        const std::string folder = Paths::temporary();
        if (tempFilePath_.empty()) {
            std::string pattern = folder + "/CFNetworkDownload_XXXXXX.tmp";
            const int descriptor = ::mkstemps(pattern.data(), 4);
            if (descriptor >= 0) {
                tempFilePath_ = pattern;
                file_ = ::fdopen(descriptor, "wb");
                if (!file_) ::close(descriptor);
            }
        } else {
            file_ = std::fopen(tempFilePath_.c_str(), "r+b");
            if (file_ && ::ftruncate(::fileno(file_), resumeOffset_) == 0) {
                std::fseek(file_, 0, SEEK_END);
            } else if (file_) {
                closeFile();
            }
        }
        if (!file_) {
            const std::string text = "cannot open a download file in " + folder + ": " + std::strerror(errno);
            post([text](UrlSession&, UrlSessionTask& task) {
                task.onComplete(Error::url(Error::CannotCreateFile, text));
            }, true);
            return;
        }
        written_ = resumeOffset_;
    }

    auto self = shared_from_this();
    UrlTransfer::Settings settings;
    settings.request = request_;
    settings.resumeOffset = resumeOffset_;
    UrlTransfer::Handlers handlers;
    handlers.response = [self](const UrlResponse& response) { self->onResponse(response); };
    handlers.data = [self](const char* bytes, size_t length, Error& failure) {
        return self->onData(bytes, length, failure);
    };
    handlers.complete = [self](const std::optional<Error>& error) { self->onComplete(error); };
    transfer_ = UrlTransfer::start(std::move(settings), std::move(handlers));
}

void UrlSessionTask::onResponse(const UrlResponse& response) {
    status_ = response.statusCode;
    if (status_ < 200 || status_ > 299) return;
    const long long length = response.expectedContentLength;
    if (kind_ == Kind::Download && resumeOffset_ > 0) {
        if (status_ == 206) {
            totalExpected_ = length < 0 ? kTransferSizeUnknown : resumeOffset_ + length;
            post([offset = resumeOffset_, total = totalExpected_](UrlSession& session, UrlSessionTask& task) {
                task.expected_ = total;
                if (auto delegate = session.delegate_) delegate->didResumeAtOffset(session, task, offset, total);
            });
            return;
        }
        // The server sent the whole resource again: start the file over.
        if (file_ && ::ftruncate(::fileno(file_), 0) == 0) std::fseek(file_, 0, SEEK_SET);
        resumeOffset_ = 0;
        written_ = 0;
    }
    totalExpected_ = length < 0 ? kTransferSizeUnknown : length;
    post([total = totalExpected_](UrlSession&, UrlSessionTask& task) { task.expected_ = total; });
}

bool UrlSessionTask::onData(const char* bytes, size_t length, Error& failure) {
    if (status_ < 200 || status_ > 299) {
        failure = Error::url(Error::BadServerResponse,
                             "HTTP " + std::to_string(status_) + " " + UrlResponse::localizedStringForStatusCode(status_));
        return false;
    }
    if (kind_ == Kind::Data) {
        post([data = Bytes(bytes, bytes + length)](UrlSession& session, UrlSessionTask& task) {
            task.received_ += static_cast<long long>(data.size());
            if (auto delegate = session.delegate_) delegate->didReceiveData(session, task, data);
        });
        return true;
    }
    if (!file_ || std::fwrite(bytes, 1, length, file_) != length) {
        failure = Error::url(Error::CannotWriteToFile, "cannot write the download file " + tempFilePath_);
        return false;
    }
    written_ += static_cast<long long>(length);
    post([chunk = static_cast<long long>(length), total = written_, expected = totalExpected_](
             UrlSession& session, UrlSessionTask& task) {
        task.received_ = total;
        if (auto delegate = session.delegate_) delegate->didWriteData(session, task, chunk, total, expected);
    });
    return true;
}

void UrlSessionTask::onComplete(std::optional<Error> error) {
    if (!error && status_ != 0 && (status_ < 200 || status_ > 299)) {
        error = Error::url(Error::BadServerResponse,
                           "HTTP " + std::to_string(status_) + " " + UrlResponse::localizedStringForStatusCode(status_));
    }
    const bool hadFile = file_ != nullptr;
    if (file_ && std::fflush(file_) != 0 && !error) {
        error = Error::url(Error::CannotWriteToFile, "cannot write the download file " + tempFilePath_);
    }
    closeFile();

    std::optional<Bytes> resumeData;
    if (producingResumeData_) resumeData = makeResumeData();
    const bool keepFile = resumeData.has_value();
    const std::string path = tempFilePath_;
    auto removeFile = [path] {
        if (!path.empty()) std::remove(path.c_str());
    };

    post([error, resumeData, keepFile, hadFile, path, removeFile](UrlSession& session, UrlSessionTask& task) {
        if (task.resumeDataCompletion_) {
            auto completion = std::move(task.resumeDataCompletion_);
            task.resumeDataCompletion_ = nullptr;
            completion(resumeData);
        }
        auto delegate = session.delegate_;
        if (!error && task.kind_ == Kind::Download && hadFile && delegate) {
            delegate->didFinishDownloadingToURL(session, task, path);
        }
        if (!keepFile) removeFile();
        if (delegate) delegate->didCompleteWithError(session, task, error);
        session.taskDidComplete(task);
    }, true);
}

void UrlSessionTask::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::optional<UrlSessionTask::Bytes> UrlSessionTask::makeResumeData() const {
    if (kind_ != Kind::Download || tempFilePath_.empty() || written_ <= 0) return std::nullopt;
    // No status yet only when stopped before a resumed transfer's answer: the partial file still holds.
    if (status_ != 0 && status_ != 200 && status_ != 206) return std::nullopt;
    PlistValue::Dictionary record{
        {kResumeURL, request_.url},
        {kResumeTimeout, request_.timeoutInterval},
        {kResumeTempFile, tempFilePath_.substr(tempFilePath_.rfind('/') + 1)},
        {kResumeBytes, written_},
    };
    const std::string text = PropertyList::serialize(PlistValue(std::move(record)));
    return Bytes(text.begin(), text.end());
}

void UrlSessionTask::post(std::function<void(UrlSession&, UrlSessionTask&)> event, bool evenIfCancelled) {
    auto self = shared_from_this();
    RunLoop::main().post([self, event = std::move(event), evenIfCancelled] {
        std::shared_ptr<UrlSession> session = self->session_.lock();
        if (!session || (self->cancelled_ && !evenIfCancelled)) return;
        event(*session, *self);
    });
}

// ---- UrlSession ----

std::shared_ptr<UrlSession> UrlSession::sessionWithDelegate(std::shared_ptr<UrlSessionDelegate> delegate) {
    return std::make_shared<UrlSession>(std::move(delegate));
}

UrlSession::UrlSession(std::shared_ptr<UrlSessionDelegate> delegate) : delegate_(std::move(delegate)) {}

std::shared_ptr<UrlSessionTask> UrlSession::makeTask(UrlSessionTask::Kind kind, const UrlRequest& request) {
    auto task = std::make_shared<UrlSessionTask>(weak_from_this(), kind, nextIdentifier_++, request);
    if (invalidated_) {
        task->startFailure_ = Error::url(Error::Cancelled, "the session has been invalidated");
        task->cancelled_ = true;
        task->post([](UrlSession&, UrlSessionTask& task) { task.onComplete(*task.startFailure_); }, true);
    }
    tasks_.push_back(task);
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
        auto task = makeTask(UrlSessionTask::Kind::Download, UrlRequest());
        if (!task->startFailure_) {
            task->startFailure_ = Error::url(Error::CannotResumeDownload, "the resume data cannot be read");
        }
        return task;
    }
    auto task = makeTask(UrlSessionTask::Kind::Download, record->request);
    const std::string path = Paths::temporary() + "/" + record->tempFileName;
    if (fileSize(path) >= record->offset) {
        task->tempFilePath_ = path;
        task->resumeOffset_ = record->offset;
    } else {
        log("host: the partial download %s is gone; starting again", record->tempFileName.c_str());
    }
    return task;
}

void UrlSession::invalidateAndCancel() {
    if (invalidated_) return;
    invalidated_ = true;
    for (auto& task : std::vector<std::shared_ptr<UrlSessionTask>>(tasks_)) task->cancel();
    releaseDelegateWhenIdle();
}

void UrlSession::taskDidComplete(UrlSessionTask& task) {
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [&task](const std::shared_ptr<UrlSessionTask>& t) { return t.get() == &task; }),
                 tasks_.end());
    releaseDelegateWhenIdle();
}

void UrlSession::releaseDelegateWhenIdle() {
    if (!invalidated_ || !tasks_.empty() || !delegate_) return;
    // Later on the main queue: the delegate may be the caller of invalidateAndCancel.
    RunLoop::main().post([self = shared_from_this()] { self->delegate_.reset(); });
}

}  // namespace host
