/*
 * Checks that bytes form a single certificate, and judges a server by connecting to it over HTTPS
 * through UrlTransfer and translating the error, if any, into a result. Anchors set beforehand go
 * along as DER bytes.
 */
#include "host/net/ServerTrust.h"

#include <openssl/x509.h>

#include "host/net/UrlTransfer.h"

namespace host {

std::shared_ptr<const Certificate> Certificate::createWithData(const Bytes& der) {
    if (der.empty()) return nullptr;
    const unsigned char* cursor = der.data();
    X509* parsed = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    if (!parsed) return nullptr;
    // d2i_X509 moves the cursor past what it parsed. With 800 bytes of certificate and one byte
    // more, it stops at 800 of 801 and the data is refused.
    const bool whole = cursor == der.data() + der.size();
    X509_free(parsed);
    return whole ? std::make_shared<const Certificate>(der) : nullptr;
}

ServerTrust::Result ServerTrust::evaluate(double timeout) const {
    const bool ipv6 = _host.find(':') != std::string::npos;
    UrlTransfer::Settings settings;
    settings.request = UrlRequest(
        "https://" + (ipv6 ? "[" + _host + "]" : _host) + ":" + std::to_string(_port) + "/", timeout);
    settings.connectOnly = true;
    settings.totalTimeout = timeout;
    for (const auto& anchor : _anchors) settings.anchorCertificates.push_back(anchor->data());
    const std::optional<Error> error = UrlTransfer::perform(std::move(settings), UrlTransfer::Handlers());
    if (!error) return Result::Proceed;
    switch (error->code) {
        case Error::ServerCertificateUntrusted:
            return Result::RecoverableTrustFailure;
        case Error::SecureConnectionFailed:
            return Result::FatalTrustFailure;
        default:
            return Result::OtherError;
    }
}

}  // namespace host
