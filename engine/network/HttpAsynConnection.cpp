/*
 * Carries out an HTTP request through a connection whose delegate calls fill in the result fields.
 * startRequest clears the previous body and errors and starts the connection; the response then
 * sets the status and headers, the data calls append the body, and either a failure or the end of
 * loading sets the finish flag the caller waits for. When the server asks for authentication, the
 * certificate check decides whether the exchange goes on.
 */
#include "network/HttpAsynConnection.h"

#include "host/data/Bundle.h"
#include "host/data/FileManager.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/net/ServerTrust.h"

namespace fern {

void HttpAsynConnection::startRequest(const host::UrlRequest& request) {
    _finish = false;
    _responseData.clear();
    _getDataTime = 0;
    _responseError.reset();
    _connError.reset();
    _conn = host::UrlConnection::connectionWithRequest(request, shared_from_this(), false);
    // The connection is scheduled before it starts, so that its delegate calls have a run loop to
    // arrive on.
    _conn->scheduleInRunLoop(host::RunLoop::main());
    _conn->start();
}

void HttpAsynConnection::connectionDidReceiveResponse(host::UrlConnection&,
                                                      const host::UrlResponse& response) {
    _responseHeader.clear();
    for (const auto& [field, value] : response.allHeaderFields) {
        // emplace leaves an existing field alone, so a repeated one is joined to it: "a" and then
        // "b" become "a, b".
        auto [entry, added] = _responseHeader.emplace(field, value);
        if (!added) entry->second += ", " + value;
    }
    _responseCode = response.statusCode;
    _statusString =
        _responseCode == 200 ? "OK" : host::UrlResponse::localizedStringForStatusCode(_responseCode);
    // A status such as 404 is kept apart from connection failures: it sets the response error,
    // while the body is still collected and the exchange runs to its end.
    if (_responseCode < 200 || _responseCode >= 300) {
        _responseError =
            host::Error(kBackendDomain, static_cast<long>(_responseCode), "Bad HTTP Response Code");
    }
    // A later response's body replaces an earlier one's.
    _responseData.clear();
}

void HttpAsynConnection::connectionDidReceiveData(host::UrlConnection&, const Bytes& data) {
    _responseData.insert(_responseData.end(), data.begin(), data.end());
    // Counts the chunks received, not a time.
    ++_getDataTime;
}

void HttpAsynConnection::connectionDidFailWithError(host::UrlConnection&, const host::Error& error) {
    // The error is stored before the flag, since the caller reads the results once the flag is
    // set.
    _connError = error;
    _finish = true;
}

void HttpAsynConnection::connectionDidFinishLoading(host::UrlConnection&) {
    _finish = true;
}

void HttpAsynConnection::connectionWillSendRequestForAuthenticationChallenge(
    host::UrlConnection&, const host::AuthenticationChallenge& challenge) {
    const host::ProtectionSpace& space = challenge.protectionSpace();
    if (shouldTrustProtectionSpace(space)) {
        // The credential is made from the server's own trust object, the one the check has just
        // evaluated when a certificate is pinned.
        challenge.sender().useCredential(host::UrlCredential::credentialForTrust(*space.serverTrust),
                                         challenge);
    } else {
        challenge.sender().cancelAuthenticationChallenge(challenge);
    }
}

bool HttpAsynConnection::shouldTrustProtectionSpace(const host::ProtectionSpace& protectionSpace) const {
    // Without a pinned certificate the credential leaves verification to the system's trust store.
    if (!_sslFile) return true;
    if (!protectionSpace.serverTrust) return false;
    const std::string path = host::Bundle::main().pathForResource(*_sslFile, "der", "");
    std::optional<std::vector<unsigned char>> data;
    if (!path.empty()) data = host::FileManager::defaultManager().contentsAtPath(path);
    if (!data) {
        host::log("HttpAsynConnection: the certificate %s.der is not in the bundle", _sslFile->c_str());
        return false;
    }
    std::shared_ptr<const host::Certificate> certificate = host::Certificate::createWithData(*data);
    if (!certificate) {
        host::log("HttpAsynConnection: %s.der is not a DER certificate", _sslFile->c_str());
        return false;
    }
    // The pin is strict: a chain that does not lead to the certificate is refused, never excused.
    protectionSpace.serverTrust->setAnchorCertificates({certificate});
    const host::ServerTrust::Result result = protectionSpace.serverTrust->evaluate();
    // Both results count as a verified chain; with any other the challenge is cancelled.
    return result == host::ServerTrust::Result::Proceed || result == host::ServerTrust::Result::Unspecified;
}

}  // namespace fern
