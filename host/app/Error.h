#pragma once

#include <map>
#include <string>
#include <utility>

namespace host {

// The platform's error object: a domain, a code within it, a readable description and further facts
// by key.
struct Error {
    // URL loading's domain and its codes.
    static constexpr const char* kUrlDomain = "NSURLErrorDomain";
    // The file system's domain (codes are errno values here).
    static constexpr const char* kCocoaDomain = "NSCocoaErrorDomain";
    enum UrlCode : long {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        BadServerResponse = -1011,
        UserCancelledAuthentication = -1012,
        CannotDecodeContentData = -1016,
        CannotParseResponse = -1017,
        FileDoesNotExist = -1100,
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
        ServerCertificateUntrusted = -1202,
        CannotCreateFile = -3000,
        CannotWriteToFile = -3003,
        CannotRemoveFile = -3004,
        CannotResumeDownload = -3001,
    };

    Error() = default;
    Error(std::string errorDomain, long errorCode, std::string description)
        : domain(std::move(errorDomain)), code(errorCode), localizedDescription(std::move(description)) {}
    static Error url(long code, std::string description) {
        return Error(kUrlDomain, code, std::move(description));
    }
    static Error cocoa(long code, std::string description) {
        return Error(kCocoaDomain, code, std::move(description));
    }

    std::string domain;
    long code = Unknown;
    std::string localizedDescription;
    std::map<std::string, std::string> userInfo;

    // "Error Domain=D Code=C \"description\"", the way the platform logs an error.
    std::string description() const;
};

}  // namespace host
