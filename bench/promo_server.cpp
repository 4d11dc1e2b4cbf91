// A stand-in for the maker's servers on 127.0.0.1, for bench/frame_stalls.sh: the configuration switches
// on the in-house banner and the three in-house interstitials (the game shows one after a round when the
// analytics parameter "chaping" asks for it), the ad API names their lists, every
// interstitial entry shows the same 640 x 1136 picture and the banner list two banner pictures, all
// taken from the game's resources. Every other path (the event log, the install ping) answers an empty
// 200 reply.
//   promo_server RESOURCE_DIR PORT_FILE
// It writes the port it listens on to PORT_FILE (whole, by a rename) and serves until it is killed.
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return true;
}

std::string configuration() {
    return R"({"ctrl_left_banner_switch": 1, "ctrl_left_banner_id": "bench-banner",
               "ctrl_pop_switch": 1, "ctrl_unsafe_left_pop_switch": 1,
               "ctrl_left_pop_id": "bench-pop", "ctrl_fixed_pop_id": "bench-fixed-pop",
               "umeng_code": "bench", "umeng_Channel": "bench"})";
}

std::string listAddresses(const std::string& base) {
    return R"({"ctrl_left_banner_list_url": ")" + base + R"(/lists/banner", "ctrl_left_pop_list_url": ")" +
           base + R"(/lists/pop", "ctrl_fixed_pop_list_url": ")" + base + R"(/lists/pop"})";
}

std::string interstitialList(const std::string& base) {
    const std::string picture = base + "/pictures/pop.png";
    std::string entry = R"({"pop_id": "1", "list_id": "1", "update_increase": "1", "event_id": "1",
                            "ctrl_recommend_url": "https://example.com/")";
    for (const char* key : {"ctrl_recommend_pop_640x1136", "ctrl_recommend_pop_1136x640",
                            "ctrl_recommend_pop_768x1024", "ctrl_recommend_pop_1024x768"}) {
        entry += std::string(R"(, ")") + key + R"(": ")" + picture + "\"";
    }
    return R"({"status": 0, "data": {"list": [)" + entry + "}]}}";
}

std::string bannerList(const std::string& base) {
    std::string entries;
    for (const char* name : {"banner1", "banner2"}) {
        if (!entries.empty()) entries += ", ";
        const std::string picture = base + "/pictures/" + name + ".png";
        entries += std::string(R"({"banner_id": ")") + name +
                   R"(", "list_id": "1", "update_increase": "1", "event_id": "1",
                       "ctrl_recommend_url": "https://example.com/", "ctrl_recommend_banner_640x100": ")" +
                   picture + R"(", "ctrl_recommend_banner_1456x180": ")" + picture + "\"}";
    }
    return R"({"status": 0, "data": {"list": [)" + entries + "]}}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCE_DIR PORT_FILE\n", argv[0]);
        return 2;
    }
    const std::string resources = argv[1];
    // The pictures, read once: the interstitial's is a 640 x 1136 launch image.
    std::map<std::string, std::string> pictures;
    const std::map<std::string, std::string> files = {{"/pictures/pop.png", "LaunchImage-700-568h@2x.png"},
                                                      {"/pictures/banner1.png", "banner1@2x.png"},
                                                      {"/pictures/banner2.png", "banner2@2x.png"}};
    for (const auto& [path, file] : files) {
        if (!readFile(resources + "/" + file, pictures[path])) {
            std::fprintf(stderr, "promo_server: cannot read %s/%s\n", resources.c_str(), file.c_str());
            return 1;
        }
    }

    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "promo_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    server.Get("/ao2/u3d.php", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(configuration(), "application/json");
    });
    server.Get("/ao2/u3d_adapi.php", [base](const httplib::Request&, httplib::Response& response) {
        response.set_content(listAddresses(base), "text/html");
    });
    server.Get("/lists/pop", [base](const httplib::Request&, httplib::Response& response) {
        response.set_content(interstitialList(base), "text/html");
    });
    server.Get("/lists/banner", [base](const httplib::Request&, httplib::Response& response) {
        response.set_content(bannerList(base), "text/html");
    });
    server.Get("/pictures/.*", [&pictures](const httplib::Request& request, httplib::Response& response) {
        auto found = pictures.find(request.path);
        if (found == pictures.end()) {
            response.status = 404;
            return;
        }
        response.set_content(found->second, "image/png");
    });
    server.Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("", "text/html");
    });

    const std::string portFile = argv[2];
    {
        std::ofstream written(portFile + ".part");
        written << port << "\n";
        if (!written) {
            std::fprintf(stderr, "promo_server: cannot write %s\n", portFile.c_str());
            return 1;
        }
    }
    if (std::rename((portFile + ".part").c_str(), portFile.c_str()) != 0) {
        std::fprintf(stderr, "promo_server: cannot write %s\n", portFile.c_str());
        return 1;
    }
    server.listen_after_bind();
    return 0;
}
