#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {

// A DER-encoded X.509 certificate.
class Certificate {
public:
    using Bytes = std::vector<unsigned char>;

    // Nothing when the bytes are not exactly one DER certificate.
    static std::shared_ptr<const Certificate> createWithData(const Bytes& der);
    const Bytes& data() const { return _data; }

    explicit Certificate(Bytes der) : _data(std::move(der)) {}

private:
    Bytes _data;
};

// The trust to be placed in one server's certificate chain: evaluated against the system's trust
// store, or against anchor certificates alone once they are set. Host names are always checked.
class ServerTrust {
public:
    // The evaluation results, numbered as the platform numbers them.
    enum class Result {
        Invalid = 0,
        Proceed = 1,
        Deny = 3,
        Unspecified = 4,
        RecoverableTrustFailure = 5,
        FatalTrustFailure = 6,
        OtherError = 7,
    };

    ServerTrust(std::string host, int port) : _host(std::move(host)), _port(port) {}

    const std::string& host() const { return _host; }
    int port() const { return _port; }

    void setAnchorCertificates(std::vector<std::shared_ptr<const Certificate>> anchors) {
        _anchors = std::move(anchors);
    }
    const std::vector<std::shared_ptr<const Certificate>>& anchorCertificates() const { return _anchors; }

    // Shakes hands with the server (blocking, at most `timeout` seconds) and verifies its chain and
    // name: Proceed when they hold, RecoverableTrustFailure when the chain or name does not,
    // FatalTrustFailure when no secure connection came about, OtherError when the server could not be
    // reached.
    Result evaluate(double timeout = 10.0) const;

private:
    std::string _host;
    int _port;
    std::vector<std::shared_ptr<const Certificate>> _anchors;
};

}  // namespace host
