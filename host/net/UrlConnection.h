#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/net/AuthenticationChallenge.h"
#include "host/app/Error.h"
#include "host/net/UrlRequest.h"
#include "host/net/UrlResponse.h"

namespace host {

class RunLoop;
class UrlConnection;
class UrlTransfer;

// What a URL connection tells its delegate, on the run loop it is scheduled in. The connection ends
// with exactly one of connectionDidFailWithError and connectionDidFinishLoading.
class UrlConnectionDelegate {
public:
    using Bytes = std::vector<unsigned char>;

    virtual ~UrlConnectionDelegate() = default;
    // A response head; another may follow, whose body then replaces what came before.
    virtual void connectionDidReceiveResponse(UrlConnection& connection, const UrlResponse& response) {}
    virtual void connectionDidReceiveData(UrlConnection& connection, const Bytes& data) {}
    virtual void connectionDidFailWithError(UrlConnection& connection, const Error& error) {}
    virtual void connectionDidFinishLoading(UrlConnection& connection) {}
    // Before an HTTPS request goes out: answer through the challenge's sender, now or later. The
    // default leaves the decision to the system's trust store.
    virtual void connectionWillSendRequestForAuthenticationChallenge(
        UrlConnection& connection, const AuthenticationChallenge& challenge);
};

// The platform's URL connection: one request whose results reach the delegate through a run loop.
// It keeps its delegate until it ends. Server certificates are always verified.
class UrlConnection : public AuthenticationChallengeSender,
                      public std::enable_shared_from_this<UrlConnection> {
public:
    // With startImmediately the connection starts at once, scheduled in the main run loop; a null
    // delegate makes a connection whose results are dropped.
    static std::shared_ptr<UrlConnection> connectionWithRequest(
        const UrlRequest& request, std::shared_ptr<UrlConnectionDelegate> delegate, bool startImmediately);

    // In the default mode of `runLoop`; before start.
    void scheduleInRunLoop(RunLoop& runLoop);
    void start();
    // Stops it; the delegate hears nothing more and is let go.
    void cancel();

    const UrlRequest& originalRequest() const { return _request; }

    void useCredential(const UrlCredential& credential, const AuthenticationChallenge& challenge) override;
    void cancelAuthenticationChallenge(const AuthenticationChallenge& challenge) override;
    void performDefaultHandlingForAuthenticationChallenge(const AuthenticationChallenge& challenge) override;

    UrlConnection(const UrlRequest& request, std::shared_ptr<UrlConnectionDelegate> delegate);

private:
    void challengeServerTrust(const std::string& host, int port);
    void beginTransfer(const std::vector<std::shared_ptr<const Certificate>>& anchors);
    void post(std::function<void(UrlConnection&)> event);
    void end();

    UrlRequest _request;
    std::shared_ptr<UrlConnectionDelegate> _delegate;
    RunLoop* _runLoop = nullptr;
    std::shared_ptr<UrlTransfer> _transfer;
    bool _started = false;
    bool _awaitingChallengeAnswer = false;
    bool _ended = false;
};

}  // namespace host
