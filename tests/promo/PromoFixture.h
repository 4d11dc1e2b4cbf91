#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "host/data/Bundle.h"
#include "host/services/DeviceIdentity.h"
#include "host/net/NetworkInterfaces.h"
#include "host/net/Reachability.h"
#include "host/data/UserDefaults.h"
#include "promo/QVSettings.h"
#include "support/LocalHttpServer.h"
#include "support/MainQueue.h"
#include "support/TemporaryFolder.h"

// The maker's servers on one local test server: each path answers what the test scripts (status,
// content type, body, an optional stall, or a body that trickles in without end); unscripted paths
// answer an empty text/html 200.
class PromoFixture : public ::testing::Test {
protected:
    struct Reply {
        int status = 200;
        std::string contentType = "text/html";
        std::string body;
        double stallSeconds = 0;
        bool drip = false;
    };

    static constexpr unsigned char kMac[6] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    static constexpr const char* kMacText = "0A:1B:2C:3D:4E:5F";
    static constexpr const char* kIdfa = "11111111-2222-3333-4444-555555555555";

    void SetUp() override {
        ::setenv("FERN_DATA_DIR", (folder.path() + "/data").c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        tzset();
        host::Bundle::main().setResourcePath(folder.path());
        host::NetworkInterfaces::setTestInterface(std::string("test0"), kMac);
        host::NetworkInterfaces::setPrimaryInterfaceName(std::string("test0"));
        host::DeviceIdentity& identity = host::DeviceIdentity::current();
        identity.setName(std::string("Bob Phone"));
        identity.setMachine(std::string("iPhone7,2"));
        identity.setAdvertisingIdentifier(std::string(kIdfa));
        identity.setIdentifierForVendor(std::string("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));
        host::Reachability::reachabilityForInternetConnection().setStatus(
            host::Reachability::NetworkStatus::ReachableViaWiFi);

        server.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(mutex);
                auto found = replies.find(request.path);
                if (found != replies.end()) reply = found->second;
            }
            if (reply.stallSeconds > 0) server.stall(reply.stallSeconds);
            response.status = reply.status;
            if (reply.drip) {
                server.drip(response, reply.contentType.c_str());
            } else {
                response.set_content(reply.body, reply.contentType.c_str());
            }
        });
        server.start();
        QVSettings& settings = QVSettings::shared();
        settings.setConfigurationServer(server.url(""));
        settings.setEventLogServer(server.url(""));
        settings.setInstallTrackingServer(server.url(""));
    }

    void TearDown() override { fern_test::runMainQueueFor(0.02); }

    void script(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex);
        replies[path] = std::move(reply);
    }

    // The requests that reached `path`, as sent (path and query).
    std::vector<std::string> targetsOf(const std::string& path) const {
        std::vector<std::string> targets;
        for (const auto& request : server.requests()) {
            if (request.path == path) targets.push_back(request.target);
        }
        return targets;
    }

    fern_test::TemporaryFolder folder;
    // The server's handler threads read the scripted replies until it has stopped: members go in
    // reverse order, so the server is declared after what its handlers use and goes first.
    std::mutex mutex;
    std::map<std::string, Reply> replies;
    fern_test::LocalHttpServer server;
};

// The query value of `name` in a request target, percent-decoded.
inline std::string queryValue(const std::string& target, const std::string& name) {
    const size_t question = target.find('?');
    if (question == std::string::npos) return std::string();
    httplib::Params params;
    httplib::detail::parse_query_text(target.substr(question + 1), params);
    auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}
