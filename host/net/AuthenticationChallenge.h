#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/net/ServerTrust.h"

namespace host {

class AuthenticationChallenge;

// What a challenge is about: here always the trust of an HTTPS server.
struct ProtectionSpace {
    static constexpr const char* kAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";

    std::string host;
    int port = 0;
    std::string protocol;
    std::string authenticationMethod = kAuthenticationMethodServerTrust;
    std::shared_ptr<ServerTrust> serverTrust;
};

// An answer to a server-trust challenge. It never switches verification off: the connection goes on
// verifying the server against the trust's anchors (or, without anchors, the system's trust store).
class UrlCredential {
public:
    static UrlCredential credentialForTrust(const ServerTrust& trust);
    const std::vector<std::shared_ptr<const Certificate>>& anchorCertificates() const { return _anchors; }

private:
    std::vector<std::shared_ptr<const Certificate>> _anchors;
};

// Who is waiting for the answer to a challenge.
class AuthenticationChallengeSender {
public:
    virtual ~AuthenticationChallengeSender() = default;
    virtual void useCredential(const UrlCredential& credential, const AuthenticationChallenge& challenge) = 0;
    virtual void cancelAuthenticationChallenge(const AuthenticationChallenge& challenge) = 0;
    // The system's own handling: verification against its trust store.
    virtual void performDefaultHandlingForAuthenticationChallenge(
        const AuthenticationChallenge& challenge) = 0;
};

class AuthenticationChallenge {
public:
    AuthenticationChallenge(ProtectionSpace space, AuthenticationChallengeSender& sender)
        : _space(std::move(space)), _sender(&sender) {}

    const ProtectionSpace& protectionSpace() const { return _space; }
    AuthenticationChallengeSender& sender() const { return *_sender; }

private:
    ProtectionSpace _space;
    AuthenticationChallengeSender* _sender;
};

inline UrlCredential UrlCredential::credentialForTrust(const ServerTrust& trust) {
    UrlCredential credential;
    credential._anchors = trust.anchorCertificates();
    return credential;
}

}  // namespace host
