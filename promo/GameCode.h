#pragma once

#include <memory>
#include <optional>
#include <string>

// The install-tracking ping of the analytics service: one fire-and-forget GET that names the device.
// Nothing in the game sends it.
class GameCode {
public:
    static std::shared_ptr<GameCode> initCode();

    // Builds the ping address and starts the request; returns at once, and the reply is dropped.
    void makeCode();
    // The address makeCode asks.
    static std::string pingAddress();

    static std::optional<std::string> macString();
    static std::string idfaString();
    static std::string idfvString();
};
