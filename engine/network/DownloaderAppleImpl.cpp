/*
 * Runs downloads through a URL session and turns the session's delegate calls into the owner's
 * progress and finish callbacks. A new task is entered in a dictionary with a wrapper around its
 * description, and the delegate methods look the wrapper up there; a completion takes the entry
 * out. A data task's chunks pass through its wrapper to the owner, while a file task's finished
 * download is copied to its destination. init must run before tasks are made, and doDestory saves
 * resume data that a later createFileTask for the same URL and destination picks up.
 */
#include "network/DownloaderAppleImpl.h"

#include <openssl/evp.h>

#include <cstdio>
#include <vector>

#include "host/data/AtomicFile.h"
#include "host/data/FileManager.h"
#include "host/app/Log.h"
#include "host/data/Paths.h"
#include "network/DownloadTaskWrapper.h"
#include "network/DownloaderApple.h"

namespace fern {
namespace network {

namespace {

constexpr char kFileScheme[] = "file://";

// sizeof counts the closing zero, so 8 - 1 = 7 characters are compared. A text shorter than that
// compares as unequal, so no length check is needed.
bool hasFileScheme(const std::string& text) {
    return text.compare(0, sizeof kFileScheme - 1, kFileScheme) == 0;
}

std::string pathOfFileURL(const std::string& url) {
    return hasFileScheme(url) ? url.substr(sizeof kFileScheme - 1) : std::string();
}

// A SHA-256 digest has 32 bytes, so the result is 64 lower-case hex digits, high half of the byte
// first: 0xA7 becomes "a7".
std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The suffix keeps its letters, digits, dots, dashes and underscores; anything else could leave the
// temporary folder or confuse the file system.
std::string safeSuffix(const std::string& suffix) {
    std::string out;
    // The unsigned type keeps bytes above 127 positive. They fail the ranges below, so a two-byte
    // UTF-8 letter becomes two underscores.
    for (unsigned char c : suffix) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        out += plain ? static_cast<char>(c) : '_';
    }
    // With the 64 digits of the digest in front, the cut keeps a resume file's name to 128
    // characters at most.
    return out.substr(0, 64);
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// The object must already be held by a shared_ptr, because shared_from_this needs one. The owner
// is kept as a plain pointer, so it has to stay alive until doDestory clears it.
void DownloaderAppleImpl::init(DownloaderApple* owner, const DownloaderHints& hints) {
    _outer = owner;
    _hints = hints;
    _taskDict.clear();
    _downloadSession = host::UrlSession::sessionWithDelegate(shared_from_this());
}

host::UrlRequest DownloaderAppleImpl::requestFor(const DownloadTask& task) const {
    host::UrlRequest request(task.requestURL);
    request.cachePolicy = host::UrlRequest::kUseProtocolCachePolicy;
    // A timeout of zero or less leaves the request's own default in place.
    if (_hints.timeoutInSeconds > 0) request.timeoutInterval = _hints.timeoutInSeconds;
    return request;
}

std::shared_ptr<host::UrlSessionTask> DownloaderAppleImpl::enter(
    std::shared_ptr<host::UrlSessionTask> sessionTask, const std::shared_ptr<const DownloadTask>& task) {
    // The entry is made before the task is resumed, so that the delegate calls find a wrapper; a
    // call without one is dropped.
    _taskDict[sessionTask] = std::make_shared<DownloadTaskWrapper>(task);
    sessionTask->resume();
    return sessionTask;
}

std::shared_ptr<host::UrlSessionTask> DownloaderAppleImpl::createDataTask(
    const std::shared_ptr<const DownloadTask>& task) {
    return enter(_downloadSession->dataTaskWithRequest(requestFor(*task)), task);
}

std::shared_ptr<host::UrlSessionTask> DownloaderAppleImpl::createFileTask(
    const std::shared_ptr<const DownloadTask>& task) {
    host::FileManager& files = host::FileManager::defaultManager();
    // The name is worked out from the URL and destination alone, so a new task object for the same
    // download finds what doDestory stored for an earlier one.
    const std::string resumePath = resumeDataPath(*task);
    std::optional<std::vector<unsigned char>> resumeData = files.contentsAtPath(resumePath);
    // The session continues from the stored data here, and requestFor is not used, so the cache
    // policy and timeout it sets are not applied on this branch. The stored file stays until the
    // download has been copied to its destination.
    if (resumeData) return enter(_downloadSession->downloadTaskWithResumeData(*resumeData), task);
    return enter(_downloadSession->downloadTaskWithRequest(requestFor(*task)), task);
}

std::string DownloaderAppleImpl::resumeDataPath(const DownloadTask& task) const {
    // Hashing the resolved destination makes two spellings of one place share a name: with a
    // documents folder of "/docs", "a.bin" and "/docs/a.bin" give the same digest. A storage path
    // that resolves to nothing is hashed as it stands.
    std::string destination = destinationURL(task.storagePath);
    if (destination.empty()) destination = task.storagePath;
    // The newline separates the two parts, so that "ab" with "c" and "a" with "bc" do not run
    // together into the same text.
    return host::Paths::temporary() + "/" + sha256Hex(task.requestURL + "\n" + destination) +
           safeSuffix(_hints.tempFileNameSuffix);
}

std::string DownloaderAppleImpl::destinationURL(const std::string& storagePath) {
    // An empty result here makes didFinishDownloadingToURL report a file error instead of copying.
    if (storagePath.empty() || hasFileScheme(storagePath)) return std::string();
    if (storagePath[0] == '/') return kFileScheme + storagePath;
    return kFileScheme + host::Paths::documents() + "/" + storagePath;
}

void DownloaderAppleImpl::doDestory() {
    host::FileManager& files = host::FileManager::defaultManager();
    for (const auto& [sessionTask, wrapper] : _taskDict) {
        const DownloadTask& task = *wrapper->get();
        // Data tasks cannot go on later; the session's end stops them.
        if (task.storagePath.empty()) continue;
        const std::string resumePath = resumeDataPath(task);
        const std::string folder = directoryOf(resumePath);
        bool isDirectory = false;
        const bool exists = files.fileExistsAtPath(folder, &isDirectory);
        // An existing folder is used, a plain file in its place rules it out, and a missing folder
        // is created. A task without a usable folder is skipped: it gets no resume data and is
        // left to the session's cancellation.
        if (exists ? !isDirectory : !files.createDirectoryAtPath(folder, true, nullptr)) continue;
        // The handler holds its own copy of the path and uses nothing of this object, so it can
        // run after doDestory has returned. Without resume data no file is written.
        sessionTask->cancelByProducingResumeData(
            [resumePath](std::optional<std::vector<unsigned char>> resumeData) {
                if (resumeData) host::writeFileAtomically(resumePath, resumeData->data(), resumeData->size());
            });
    }
    // The owner goes before the session is cancelled: completions that arrive after this still
    // remove their dictionary entries but report nothing.
    _outer = nullptr;
    if (_downloadSession) _downloadSession->invalidateAndCancel();
}

std::shared_ptr<DownloadTaskWrapper> DownloaderAppleImpl::wrapperFor(
    host::UrlSessionTask& sessionTask) const {
    // The dictionary is keyed by shared pointers, which compare by address, so the delegate's
    // reference has to be turned back into one. An unknown task gives null.
    auto found = _taskDict.find(sessionTask.shared_from_this());
    return found == _taskDict.end() ? nullptr : found->second;
}

void DownloaderAppleImpl::didReceiveData(host::UrlSession&, host::UrlSessionTask& dataTask,
                                         const Bytes& data) {
    if (!_outer) return;
    std::shared_ptr<DownloadTaskWrapper> wrapper = wrapperFor(dataTask);
    if (!wrapper) return;
    wrapper->addData(data);
    // The function holds the wrapper itself, so it stays usable even after the task's entry has
    // left the dictionary.
    DownloaderApple::TransferDataToBuffer transfer = [wrapper](void* buffer, int64_t length) {
        return wrapper->transferDataToBuffer(buffer, length);
    };
    if (_outer->onTaskProgress) {
        _outer->onTaskProgress(*wrapper->get(), wrapper->bytesReceived(), wrapper->totalBytesReceived(),
                               dataTask.countOfBytesExpectedToReceive(), transfer);
    }
}

void DownloaderAppleImpl::didWriteData(host::UrlSession&, host::UrlSessionTask& downloadTask,
                                       long long bytesWritten, long long totalBytesWritten,
                                       long long totalBytesExpectedToWrite) {
    if (!_outer) return;
    std::shared_ptr<DownloadTaskWrapper> wrapper = wrapperFor(downloadTask);
    if (!wrapper || !_outer->onTaskProgress) return;
    // A file task's bytes go to disk, so the owner gets an empty transfer function and just the
    // session's counts.
    DownloaderApple::TransferDataToBuffer none;
    _outer->onTaskProgress(*wrapper->get(), bytesWritten, totalBytesWritten, totalBytesExpectedToWrite, none);
}

void DownloaderAppleImpl::didFinishDownloadingToURL(host::UrlSession&, host::UrlSessionTask& downloadTask,
                                                    const std::string& location) {
    if (!_outer) return;
    std::shared_ptr<DownloadTaskWrapper> wrapper = wrapperFor(downloadTask);
    if (!wrapper) return;
    const DownloadTask& task = *wrapper->get();
    host::FileManager& files = host::FileManager::defaultManager();

    // Going through the URL form applies the same rules as resumeDataPath: relative paths land in
    // the documents folder, and a storage path that is itself a file URL gives an empty
    // destination.
    const std::string destination = pathOfFileURL(destinationURL(task.storagePath));
    if (!destination.empty() && files.fileExistsAtPath(destination))
        files.removeItemAtPath(destination, nullptr);
    host::Error error;
    int errorCode = DownloadTask::ERROR_NO_ERROR;
    int internalCode = 0;
    std::string errorText;
    if (destination.empty()) {
        errorCode = DownloadTask::ERROR_FILE_OP_FAILED;
        errorText = "no destination for the storage path \"" + task.storagePath + "\"";
    } else if (!files.copyItemAtPath(location, destination, &error)) {
        errorCode = DownloadTask::ERROR_FILE_OP_FAILED;
        internalCode = static_cast<int>(error.code);
        errorText = error.localizedDescription;
    } else {
        // Resume data is dropped once the copy has succeeded; after a failed copy it is kept.
        files.removeItemAtPath(resumeDataPath(task), nullptr);
    }
    // The finished data is on disk, so the owner's callback gets an empty byte list.
    std::vector<unsigned char> none;
    if (_outer->onTaskFinish) _outer->onTaskFinish(task, errorCode, internalCode, errorText, none);
}

void DownloaderAppleImpl::didResumeAtOffset(host::UrlSession&, host::UrlSessionTask& downloadTask,
                                            long long fileOffset, long long expectedTotalBytes) {
    if (!_outer) return;
    host::log("[TODO]DownloaderAppleImpl downloadTask: \"%s\" didResumeAtOffset: %lld",
              downloadTask.originalRequest().url.c_str(), fileOffset);
}

void DownloaderAppleImpl::didCompleteWithError(host::UrlSession&, host::UrlSessionTask& sessionTask,
                                               const std::optional<host::Error>& error) {
    auto entry = _taskDict.find(sessionTask.shared_from_this());
    if (entry == _taskDict.end()) return;
    // The wrapper is held here because erasing the entry drops the dictionary's reference, and the
    // report below still needs the task. With the entry gone first, the callback is free to start
    // new tasks.
    std::shared_ptr<DownloadTaskWrapper> wrapper = entry->second;
    _taskDict.erase(entry);
    // Success is not reported here: a file task has reported from its finished download, and a data
    // task's bytes have gone out through the transfer functions.
    if (!error || !_outer || !_outer->onTaskFinish) return;
    std::vector<unsigned char> none;
    _outer->onTaskFinish(*wrapper->get(), DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(error->code),
                         error->localizedDescription, none);
}

}  // namespace network
}  // namespace fern
