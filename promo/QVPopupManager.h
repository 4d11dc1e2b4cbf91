#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The rating and update prompts, worded and switched by the server configuration. A prompt shows only
// when its switch is exactly 1; accepting opens the configured link (a web or store link only), then
// calls the accept callback; cancelling calls the cancel callback. Either callback may be empty.
class QVPopupManager {
public:
    using Callback = std::function<void()>;

    static QVPopupManager& sharedManager();

    void showRate(Callback accept, Callback cancel);
    void showUpdate(Callback accept, Callback cancel);

private:
    QVPopupManager() = default;
    static void showPrompt(int32_t switchValue, const std::string& message, const std::string& cancelTitle,
                           const std::string& acceptTitle, const std::string& link, Callback accept,
                           Callback cancel);
};
