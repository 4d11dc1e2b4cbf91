#pragma once

#include <functional>
#include <mutex>

namespace host {
class GameController;
struct Notification;
}  // namespace host

// Watches game controllers connecting and disconnecting and reports each change to the user's two blocks,
// with the controller. Nothing in the engine starts it; it is the hook controller support would build on.
class GCControllerConnectionEventHandler {
public:
    using ControllerBlock = std::function<void(host::GameController* controller)>;

    static GCControllerConnectionEventHandler* getInstance();
    // Stops the observing and forgets the instance.
    static void destroyInstance();

    // The blocks are copied on assignment and read and written atomically.
    ControllerBlock _connectionBlock() const;
    void set_connectionBlock(const ControllerBlock& block);
    ControllerBlock _disconnectionBlock() const;
    void set_disconnectionBlock(const ControllerBlock& block);

    // Stores both blocks and observes the platform's connect and disconnect notifications from any sender.
    // Calling it again replaces the blocks; each change is still reported once.
    void observerConnection(const ControllerBlock& connectionBlock,
                            const ControllerBlock& disconnectionBlock);
    // A missing block is skipped.
    void onControllerConnected(const host::Notification& notification);
    void onControllerDisconnected(const host::Notification& notification);

private:
    GCControllerConnectionEventHandler() = default;
    ~GCControllerConnectionEventHandler();

    mutable std::mutex _blocksMutex;
    ControllerBlock __connectionBlock;
    ControllerBlock __disconnectionBlock;
};
