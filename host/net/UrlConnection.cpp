/*
 * Runs one request and passes its results to a delegate through a run loop. An https request with
 * a delegate first queues a server trust challenge, and its transfer begins only once the delegate
 * answers through the sender methods; other requests go straight to the transfer. The transfer's
 * handlers reach the delegate only inside events queued with post, which drops them once the
 * connection has ended. Completion, a refused challenge and cancel all finish in end, which lets
 * go of the delegate and the transfer.
 */
#include "host/net/UrlConnection.h"

#include <strings.h>

#include <cstdlib>

#include "host/app/RunLoop.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

struct Authority {
    std::string host;
    int port = 0;
};

// The host and port of an https URL; nothing for any other URL.
std::optional<Authority> httpsAuthority(const std::string& url) {
    static const char scheme[] = "https://";
    if (url.size() <= sizeof scheme - 1 || ::strncasecmp(url.c_str(), scheme, sizeof scheme - 1) != 0) {
        return std::nullopt;
    }
    std::string authority = url.substr(sizeof scheme - 1);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    authority = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    Authority result{authority, 443};
    const size_t bracket = authority.find(']');
    const size_t colon = authority.rfind(':');
    // An IPv6 literal has colons of its own, so brackets are tried first: "[::1]:8443" gives "::1"
    // and 8443, while "[::1]" keeps port 443.
    if (!authority.empty() && authority[0] == '[' && bracket != std::string::npos) {
        result.host = authority.substr(1, bracket - 1);
        if (bracket + 1 < authority.size() && authority[bracket + 1] == ':') {
            result.port = std::atoi(authority.c_str() + bracket + 2);
        }
    } else if (colon != std::string::npos) {
        result.host = authority.substr(0, colon);
        result.port = std::atoi(authority.c_str() + colon + 1);
    }
    return result;
}

}  // namespace

void UrlConnectionDelegate::connectionWillSendRequestForAuthenticationChallenge(
    UrlConnection& connection, const AuthenticationChallenge& challenge) {
    challenge.sender().performDefaultHandlingForAuthenticationChallenge(challenge);
}

std::shared_ptr<UrlConnection> UrlConnection::connectionWithRequest(
    const UrlRequest& request, std::shared_ptr<UrlConnectionDelegate> delegate, bool startImmediately) {
    auto connection = std::make_shared<UrlConnection>(request, std::move(delegate));
    // start uses shared_from_this, so a shared_ptr must own the connection before this call.
    if (startImmediately) connection->start();
    return connection;
}

UrlConnection::UrlConnection(const UrlRequest& request, std::shared_ptr<UrlConnectionDelegate> delegate)
    : _request(request), _delegate(std::move(delegate)) {}

void UrlConnection::scheduleInRunLoop(RunLoop& runLoop) {
    // The loop is fixed once the connection has started, so all its events go through the same
    // one. Only the address is kept: the loop must outlive the connection's use of it.
    if (!_started) _runLoop = &runLoop;
}

void UrlConnection::start() {
    // A connection is good for one run: a second start, or a start after cancel, does nothing.
    if (_started || _ended) return;
    _started = true;
    if (!_runLoop) _runLoop = &RunLoop::main();
    std::optional<Authority> authority = httpsAuthority(_request.url);
    // Without a delegate nobody could answer a challenge, so the transfer begins at once with no
    // extra anchors.
    if (authority && _delegate) {
        _awaitingChallengeAnswer = true;
        post([host = authority->host, port = authority->port](UrlConnection& connection) {
            connection.challengeServerTrust(host, port);
        });
        return;
    }
    beginTransfer({});
}

void UrlConnection::cancel() {
    if (_ended) return;
    if (_transfer) _transfer->cancel();
    end();
}

void UrlConnection::challengeServerTrust(const std::string& host, int port) {
    ProtectionSpace space;
    space.host = host;
    space.port = port;
    space.protocol = "https";
    space.serverTrust = std::make_shared<ServerTrust>(host, port);
    AuthenticationChallenge challenge(std::move(space), *this);
    // The local copy keeps the delegate alive during the call, as an answer that refuses the trust
    // runs end and resets the member.
    auto delegate = _delegate;
    if (delegate) delegate->connectionWillSendRequestForAuthenticationChallenge(*this, challenge);
}

void UrlConnection::useCredential(const UrlCredential& credential, const AuthenticationChallenge&) {
    // The first answer clears the flag, so a second one, or one that comes after cancel, cannot
    // start another transfer.
    if (!_awaitingChallengeAnswer || _ended) return;
    _awaitingChallengeAnswer = false;
    beginTransfer(credential.anchorCertificates());
}

void UrlConnection::performDefaultHandlingForAuthenticationChallenge(const AuthenticationChallenge&) {
    if (!_awaitingChallengeAnswer || _ended) return;
    _awaitingChallengeAnswer = false;
    beginTransfer({});
}

void UrlConnection::cancelAuthenticationChallenge(const AuthenticationChallenge&) {
    if (!_awaitingChallengeAnswer || _ended) return;
    _awaitingChallengeAnswer = false;
    const Error error = Error::url(Error::UserCancelledAuthentication, "The server's trust was refused.");
    auto self = shared_from_this();
    auto delegate = _delegate;
    // The delegate is copied before end drops it, and hears of the failure when the connection has
    // already ended, so a cancel from inside that call does nothing.
    end();
    if (delegate) delegate->connectionDidFailWithError(*self, error);
}

void UrlConnection::beginTransfer(const std::vector<std::shared_ptr<const Certificate>>& anchors) {
    UrlTransfer::Settings settings;
    settings.request = _request;
    for (const auto& anchor : anchors) settings.anchorCertificates.push_back(anchor->data());
    UrlTransfer::Handlers handlers;
    auto self = shared_from_this();
    handlers.response = [self](const UrlResponse& response) {
        self->post([response](UrlConnection& connection) {
            if (auto delegate = connection._delegate)
                delegate->connectionDidReceiveResponse(connection, response);
        });
    };
    handlers.data = [self](const char* bytes, size_t length, Error&) {
        // The bytes are copied because the event runs after this handler has returned.
        self->post([data = UrlConnectionDelegate::Bytes(bytes, bytes + length)](UrlConnection& connection) {
            if (auto delegate = connection._delegate) delegate->connectionDidReceiveData(connection, data);
        });
        return true;
    };
    handlers.complete = [self](const std::optional<Error>& error) {
        self->post([error](UrlConnection& connection) {
            auto delegate = connection._delegate;
            connection.end();
            if (!delegate) return;
            if (error) {
                delegate->connectionDidFailWithError(connection, *error);
            } else {
                delegate->connectionDidFinishLoading(connection);
            }
        });
    };
    _transfer = UrlTransfer::start(std::move(settings), std::move(handlers));
}

void UrlConnection::post(std::function<void(UrlConnection&)> event) {
    _runLoop->post([self = shared_from_this(), event = std::move(event)] {
        // Tested when the event runs, not when it is queued, so a cancel also silences events
        // already waiting.
        if (!self->_ended) event(*self);
    });
}

void UrlConnection::end() {
    _ended = true;
    _delegate.reset();
    _transfer.reset();
}

}  // namespace host
