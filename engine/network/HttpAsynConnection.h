#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/net/UrlConnection.h"

namespace host {
class RunLoop;
}

namespace fern {

// One HTTP exchange on the caller's run loop: the caller starts the request, runs the run loop until
// `finish` is true and then reads the results. HTTPS servers are always verified: against the
// certificate named by `sslFile` (a "der" resource of the main bundle) alone when one is named, else
// against the system's trust store; a server that fails is an error in `connError`. Made with
// std::make_shared: it hands itself to its connection as the delegate.
class HttpAsynConnection : public host::UrlConnectionDelegate,
                           public std::enable_shared_from_this<HttpAsynConnection> {
public:
    static constexpr const char* kBackendDomain = "FernBackendDomain";

    void startRequest(const host::UrlRequest& request);

    void connectionDidReceiveResponse(host::UrlConnection& connection,
                                      const host::UrlResponse& response) override;
    void connectionDidReceiveData(host::UrlConnection& connection, const Bytes& data) override;
    void connectionDidFailWithError(host::UrlConnection& connection, const host::Error& error) override;
    void connectionDidFinishLoading(host::UrlConnection& connection) override;
    void connectionWillSendRequestForAuthenticationChallenge(
        host::UrlConnection& connection, const host::AuthenticationChallenge& challenge) override;
    bool shouldTrustProtectionSpace(const host::ProtectionSpace& protectionSpace) const;

    const std::string& srcURL() const { return _srcURL; }
    void setSrcURL(const std::string& url) { _srcURL = url; }
    const std::optional<std::string>& sslFile() const { return _sslFile; }
    void setSslFile(std::optional<std::string> name) { _sslFile = std::move(name); }
    const std::map<std::string, std::string>& responseHeader() const { return _responseHeader; }
    const Bytes& responseData() const { return _responseData; }
    int64_t getDataTime() const { return _getDataTime; }
    int64_t responseCode() const { return _responseCode; }
    const std::string& statusString() const { return _statusString; }
    const std::optional<host::Error>& responseError() const { return _responseError; }
    const std::optional<host::Error>& connError() const { return _connError; }
    const std::shared_ptr<host::UrlConnection>& conn() const { return _conn; }
    bool finish() const { return _finish; }
    host::RunLoop* runLoop() const { return _runLoop; }
    void setRunLoop(host::RunLoop* runLoop) { _runLoop = runLoop; }

private:
    std::string _srcURL;
    std::optional<std::string> _sslFile;
    std::map<std::string, std::string> _responseHeader;
    Bytes _responseData;
    int64_t _getDataTime = 0;
    int64_t _responseCode = 0;
    std::string _statusString;
    std::optional<host::Error> _responseError;
    std::optional<host::Error> _connError;
    std::shared_ptr<host::UrlConnection> _conn;
    bool _finish = false;
    host::RunLoop* _runLoop = nullptr;
};

}  // namespace fern
