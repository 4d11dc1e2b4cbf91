#pragma once

#include <sys/select.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"

namespace fern {

class Node;

// A debugging console owned by the director: a table of named text commands whose handlers reply on a
// socket descriptor, and a queue of log lines kept while forwarding is on. Nothing here opens a socket or
// reads command lines; a transport would look a command up in the table and call its handler with the
// client's descriptor and the rest of the line. Handlers may run on a thread other than the main thread:
// whatever touches the scene, the GL view, the caches or the configuration is posted to the main thread
// and runs at the end of the next scheduler update.
class Console : public Ref {
public:
    struct CommandEntry {
        std::string name;
        std::string help;
        std::function<void(int fd, const std::string& args)> handler;
    };

    Console();
    ~Console() override;

    // Keeps a copy of the line while forwarding of debug messages is on; callable from any thread.
    void log(const char* text);
    // The lines kept so far, for a transport to forward.
    std::vector<std::string> getDebugMessages();

    // Sorted by name, byte by byte.
    const std::map<std::string, CommandEntry>& getCommands() const { return _commands; }

    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    // Reads "name data" from the descriptor itself: the name up to a blank, then Base64 in groups of four
    // characters up to the end of the line. Only a plain name inside the writable folder is written.
    void commandUpload(int fd);

    // The node and its subtree, one line each, indented by depth; answers the number of nodes.
    int printSceneGraph(int fd, Node* node, int level);
    void printSceneGraphRoot(int fd);
    void printFileUtils(int fd);

private:
    void addCommand(const CommandEntry& command);
    void commandDebugMessage(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandVersion(int fd, const std::string& args);
    // Draws the id of a new simulated touch.
    intptr_t newTouchId();

    // Transport state: no transport exists, so these keep their starting values.
    [[maybe_unused]] int _listenfd = -1;
    [[maybe_unused]] int _maxfd = -1;
    std::vector<int> _fds;
    std::thread _thread;
    fd_set _readSet;
    bool _running = false;
    bool _endThread = false;

    std::map<std::string, CommandEntry> _commands;

    std::atomic<bool> _sendDebugStrings{false};
    std::mutex _debugStringsMutex;
    std::vector<std::string> _debugStrings;

    intptr_t _touchId = 0;
    std::string _bindAddress;
};

// Formats into a buffer of 16,386 bytes (longer text is cut) and sends the text without its terminating zero.
void sendFormatted(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Reads single bytes into `buffer` until a newline (not stored in the count), the end of the stream (0), a
// failed read (-1; interrupted reads are retried) or `limit` bytes (the flag is set and the limit returned).
ssize_t readLineFromSocket(int fd, char* buffer, size_t limit, bool* limitReached);
// The words of the text, split at runs of white space.
std::vector<std::string> splitWords(const std::string& text);
// Whether the whole text, without leading white space, reads as a floating-point number.
bool isFloat(const std::string& text);

}  // namespace fern
