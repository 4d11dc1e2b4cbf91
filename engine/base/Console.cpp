/*
 * Implements the commands of a text console whose clients are socket descriptors. A table maps
 * each command name to its help text and to a handler that receives the client's descriptor and
 * the argument text. Some handlers answer at once; others, such as those that print the scene
 * graph or the texture cache, post a function to the main thread, which writes the answer and a
 * fresh prompt itself. Some of these functions hold the console's pointer, so the console must
 * outlive them. Log text is gathered separately, under its own mutex.
 */
#include "base/Console.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "base/Base64.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/LayersAbove.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"

namespace fern {

namespace {

// Size of the stack buffer for one formatted reply, closing zero included.
constexpr size_t kSendBufferLength = 16386;
constexpr int kMaxUploadNameReads = 511;
// Simulated touches stay on a plausible screen: further out, a swipe would post an unbounded number of moves.
constexpr double kMaxTouchCoordinate = 100000;

const char kPrompt[] = "> ";
const char kInvalidTouchArguments[] = "touch: invalid arguments.\n";
// These two replies go out with their terminating zero byte.
const char kInvalidFileName[] = "upload: invalid file name!\n";
const char kCannotCreateFile[] = "can't create file!\n";
const char kHelpHeader[] = "\nAvailable commands:\n";

const char kDirectorHelp[] =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";
const char kTouchHelp[] =
    "available touch directives:\n"
    "\ttap x y: simulate touch tap at (x,y)\n"
    "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";

// Characters a file name may not hold.
const char kForbiddenNameCharacters[] = ":/\\?%*<>\"|\r\n\t";

void sendBytes(int fd, const void* data, size_t length) {
    // A client that has gone must not take the process with it.
    send(fd, data, length, MSG_NOSIGNAL);
}

void sendPrompt(int fd) {
    sendBytes(fd, kPrompt, sizeof kPrompt - 1);
}

// The function may run after the calling handler has returned, so it must capture values, not
// references to the handler's locals.
void postToMainThread(const std::function<void()>& function) {
    Director::getInstance()->getScheduler()->performFunctionInMainThread(function);
}

using TouchHandler = void (GLView::*)(int, const intptr_t[], const float[], const float[]);

// A function that hands one touch to the director's GL view when it runs.
void postTouch(TouchHandler handler, intptr_t id, float x, float y) {
    // The captured copies serve as arrays of length one, so their addresses stay good for the
    // whole call. The view is looked up when the function runs, since it may have gone by then.
    postToMainThread([handler, id, x, y] {
        GLView* glview = Director::getInstance()->getOpenGLView();
        if (glview) (glview->*handler)(1, &id, &x, &y);
    });
}

bool isTouchCoordinate(const std::string& word) {
    if (!isFloat(word)) return false;
    const double value = std::strtod(word.c_str(), nullptr);
    // strtod also accepts "inf" and "nan", which pass isFloat and are stopped here. Both limits
    // are included: "1e5" and "-1e5" pass, "1e6" does not.
    return std::isfinite(value) && std::fabs(value) <= kMaxTouchCoordinate;
}

const char* projectionName(Director::Projection projection) {
    switch (projection) {
        case Director::Projection::_2D:
            return "2d";
        case Director::Projection::_3D:
            return "3d";
        case Director::Projection::CUSTOM:
            return "custom";
    }
    return "unknown";
}

// The writable folder, asked once per process.
const std::string& writablePath() {
    // Initialised once even when several threads arrive together; a writable folder changed later
    // is not noticed.
    static const std::string path = FileUtils::getInstance()->getWritablePath();
    return path;
}

// Slashes are refused as they arrive, so the name is one path component: only ".." itself would step out
// of the writable folder. Dots inside a name ("a..b") are plain.
bool isPlainFileName(const std::string& name) {
    return name != "..";
}

}  // namespace

// ---- helpers

void sendFormatted(int fd, const char* format, ...) {
    char buffer[kSendBufferLength];
    va_list args;
    va_start(args, format);
    // Text beyond 16385 characters is cut. The closing zero still fits, so the strlen below stays
    // inside the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    sendBytes(fd, buffer, std::strlen(buffer));
}

// Returns the number of characters before the newline, 0 when the peer has closed, -1 on an error,
// or the limit when the buffer filled up first. The newline is stored but not counted, and no zero
// is appended: "ab\n" returns 2 with the newline in buffer[2]. An empty line also returns 0.
ssize_t readLineFromSocket(int fd, char* buffer, size_t limit, bool* limitReached) {
    *limitReached = false;
    for (size_t count = 0; count < limit; ++count) {
        char c;
        ssize_t received;
        do {
            // One byte at a time, so nothing after the newline is taken from the socket and the
            // next reader finds it there. A call interrupted by a signal is repeated.
            received = recv(fd, &c, 1, 0);
        } while (received < 0 && errno == EINTR);
        if (received == 0) return 0;
        if (received < 0) return -1;
        buffer[count] = c;
        if (c == '\n') return static_cast<ssize_t>(count);
    }
    *limitReached = true;
    return static_cast<ssize_t>(limit);
}

std::vector<std::string> splitWords(const std::string& text) {
    // Extraction skips runs of white space, so no word is empty: "tap  1 2" gives three words.
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

bool isFloat(const std::string& text) {
    // strtod skips leading white space on its own, so " 1" would pass without this test.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // Something must have been read and nothing may be left over: "1.5" passes, "1.5x" stops at
    // the x and fails.
    return end != text.c_str() && *end == '\0';
}

// ---- console

Console::Console() {
    // The set has no constructor of its own and must be cleared before a descriptor is added or
    // tested.
    FD_ZERO(&_readSet);
    addCommand({"allocator", "Display allocator diagnostics for all allocators",
                [this](int fd, const std::string& args) { commandAllocator(fd, args); }});
    addCommand({"config", "Print the Configuration object",
                [this](int fd, const std::string& args) { commandConfig(fd, args); }});
    addCommand({"debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
                [this](int fd, const std::string& args) { commandDebugMessage(fd, args); }});
    addCommand({"director", "director commands, type -h or [director help] to list supported directives",
                [this](int fd, const std::string& args) { commandDirector(fd, args); }});
    addCommand({"exit", "Close connection to the console",
                [this](int fd, const std::string& args) { commandExit(fd, args); }});
    addCommand({"fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
                [this](int fd, const std::string& args) { commandFileUtils(fd, args); }});
    addCommand({"fps", "Turn on / off the FPS. Args: [on | off] ",
                [this](int fd, const std::string& args) { commandFps(fd, args); }});
    addCommand(
        {"help", "Print this message", [this](int fd, const std::string& args) { commandHelp(fd, args); }});
    addCommand({"projection", "Change or print the current projection. Args: [2d | 3d]",
                [this](int fd, const std::string& args) { commandProjection(fd, args); }});
    addCommand({"resolution",
                "Change or print the window resolution. Args: [width height resolution_policy | ]",
                [this](int fd, const std::string& args) { commandResolution(fd, args); }});
    addCommand({"scenegraph", "Print the scene graph",
                [this](int fd, const std::string& args) { commandSceneGraph(fd, args); }});
    addCommand({"texture", "Flush or print the TextureCache info. Args: [flush | ] ",
                [this](int fd, const std::string& args) { commandTextures(fd, args); }});
    addCommand({"touch",
                "simulate touch event via console, type -h or [touch help] to list supported directives",
                [this](int fd, const std::string& args) { commandTouch(fd, args); }});
    // The argument text is ignored because this command reads its name and data from the socket
    // itself.
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }});
    addCommand({"version", "print version string ",
                [this](int fd, const std::string& args) { commandVersion(fd, args); }});
}

Console::~Console() {
    if (_running) {
        _endThread = true;
        // A std::thread that is still joinable when destroyed ends the process, so the thread is
        // told to finish and waited for.
        if (_thread.joinable()) _thread.join();
    }
}

void Console::addCommand(const CommandEntry& command) {
    // A command with a name already in the table replaces the earlier one, built-in commands
    // included.
    _commands[command.name] = command;
}

void Console::log(const char* text) {
    // While forwarding is off, messages are dropped, not saved for later.
    if (!_sendDebugStrings) return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // Stores a copy, so the caller's buffer may be reused. The text must not be null, since a
    // std::string is built from it.
    _debugStrings.push_back(text);
}

std::vector<std::string> Console::getDebugMessages() {
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // The copy is made while the lock is held. The list itself is not emptied, so a later call
    // returns the same messages again.
    return _debugStrings;
}

// ---- commands

void Console::commandAllocator(int fd, const std::string&) {
    sendFormatted(
        fd,
        "allocator diagnostics not available. FN_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in fnConfig");
}

void Console::commandConfig(int fd, const std::string&) {
    postToMainThread([fd] {
        // Passed through "%s" so that a percent sign inside the values is not taken for a format.
        sendFormatted(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        // Sent from the posted function so that the prompt follows the output; the handler may
        // have returned long before.
        sendPrompt(fd);
    });
}

void Console::commandDebugMessage(int fd, const std::string& args) {
    if (args == "on" || args == "off") {
        _sendDebugStrings = args == "on";
    } else {
        // Any argument other than on and off, also none, prints the current state and changes
        // nothing.
        sendFormatted(fd, "Debug message is: %s\n", _sendDebugStrings ? "on" : "off");
    }
}

void Console::commandDirector(int fd, const std::string& args) {
    // A directive that matches none of the cases below gets no reply.
    Director* director = Director::getInstance();
    if (args == "help" || args == "-h") {
        sendBytes(fd, kDirectorHelp, sizeof kDirectorHelp - 1);
    } else if (args == "pause") {
        postToMainThread([director] { director->pause(); });
    } else if (args == "stop") {
        postToMainThread([director] { director->stopAnimation(); });
    } else if (args == "resume") {
        director->resume();
    } else if (args == "start") {
        director->startAnimation();
    } else if (args == "end") {
        director->end();
    }
}

void Console::commandExit(int fd, const std::string&) {
    // The set only holds descriptors below its size.
    if (fd >= 0 && fd < FD_SETSIZE) FD_CLR(fd, &_readSet);
    // The descriptor is forgotten before it is closed, because the system may give the same number
    // to the next connection.
    _fds.erase(std::remove(_fds.begin(), _fds.end(), fd), _fds.end());
    close(fd);
}

void Console::commandFileUtils(int fd, const std::string& args) {
    if (args == "flush") {
        FileUtils::getInstance()->purgeCachedEntries();
    } else if (args.empty()) {
        postToMainThread([this, fd] { printFileUtils(fd); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

// Runs as a posted function, so it ends with its own prompt. The sections are sent piece by piece,
// each path in its own call and thus with its own length limit.
void Console::printFileUtils(int fd) {
    FileUtils* fileUtils = FileUtils::getInstance();
    sendFormatted(fd, "\nSearch Paths:\n");
    for (const std::string& path : fileUtils->getSearchPaths()) sendFormatted(fd, "%s\n", path.c_str());
    sendFormatted(fd, "\nResolution Order:\n");
    for (const std::string& order : fileUtils->getSearchResolutionsOrder())
        sendFormatted(fd, "%s\n", order.c_str());
    sendFormatted(fd, "\nWritable Path:\n");
    sendFormatted(fd, "%s\n", fileUtils->getWritablePath().c_str());
    sendFormatted(fd, "\nFull Path Cache:\n");
    for (const auto& [name, fullPath] : fileUtils->getFullPathCache()) {
        sendFormatted(fd, "%s -> %s\n", name.c_str(), fullPath.c_str());
    }
    sendPrompt(fd);
}

void Console::commandFps(int fd, const std::string& args) {
    if (args == "on" || args == "off") {
        // Turned into a bool here so that the posted function does not depend on the argument
        // string.
        const bool on = args == "on";
        postToMainThread([on] { Director::getInstance()->setDisplayStats(on); });
    } else {
        sendFormatted(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
    }
}

void Console::commandHelp(int fd, const std::string&) {
    // The size is used without subtracting one, so the terminating zero byte is sent as well.
    sendBytes(fd, kHelpHeader, sizeof kHelpHeader);
    for (const auto& [name, command] : _commands) {
        std::string line = "\t" + name;
        // Lines up the help texts for tab stops of eight: "fps" gets three tabs and "resolution",
        // ten characters long, gets two, and both texts start at column 32. Names of 24 characters
        // or more get no tab.
        const int tabs = 3 - static_cast<int>(name.size() / 8);
        if (tabs > 0) line.append(static_cast<size_t>(tabs), '\t');
        line += command.help + "\n";
        sendFormatted(fd, "%s", line.c_str());
    }
}

void Console::commandProjection(int fd, const std::string& args) {
    Director* director = Director::getInstance();
    if (args.empty()) {
        sendFormatted(fd, "Current projection: %s\n", projectionName(director->getProjection()));
    } else if (args == "2d") {
        postToMainThread([director] { director->setProjection(Director::Projection::_2D); });
    } else if (args == "3d") {
        postToMainThread([director] { director->setProjection(Director::Projection::_3D); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
    }
}

void Console::commandResolution(int fd, const std::string& args) {
    Director* director = Director::getInstance();
    if (args.empty()) {
        const Size points = director->getWinSize();
        const Size pixels = director->getWinSizeInPixels();
        GLView* glview = director->getOpenGLView();
        // Without a view the report still goes out, with zero sizes and policy 0.
        const Size design = glview ? glview->getDesignResolutionSize() : Size::ZERO;
        const int policy = glview ? static_cast<int>(glview->getResolutionPolicy()) : 0;
        const Rect visible = glview ? glview->getVisibleRect() : Rect::ZERO;
        sendFormatted(fd,
                      "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                      "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                      static_cast<int>(points.width), static_cast<int>(points.height),
                      static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                      static_cast<int>(design.width), static_cast<int>(design.height), policy,
                      static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                      static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
        return;
    }
    int width = 0;
    int height = 0;
    int policy = 0;
    std::istringstream stream(args);
    // A missing or unreadable number leaves 0 for itself and for those after it: "960 640" gives
    // 960, 640 and policy 0.
    stream >> width >> height >> policy;
    postToMainThread([director, width, height, policy] {
        // The view is fetched when the function runs; if there is none by then, the request is
        // dropped.
        if (GLView* glview = director->getOpenGLView()) {
            glview->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                            static_cast<ResolutionPolicy>(policy));
        }
    });
}

void Console::commandSceneGraph(int fd, const std::string&) {
    postToMainThread([this, fd] { printSceneGraphRoot(fd); });
}

void Console::printSceneGraphRoot(int fd) {
    sendFormatted(fd, "\n");
    Node* scene = layersAbove().runningScene();
    // With no running scene the list is empty and the total is 0.
    const int total = scene ? printSceneGraph(fd, scene, 0) : 0;
    sendFormatted(fd, "Total Nodes: %d\n", total);
    sendPrompt(fd);
}

// Prints the node, then its subtree depth first, with one dash per level. Returns the number of
// nodes printed, the node itself included: a scene with two children, one of which has a child,
// gives 1 + 1 + 2 = 4.
int Console::printSceneGraph(int fd, Node* node, int level) {
    for (int i = 0; i < level; ++i) sendBytes(fd, "-", 1);
    sendFormatted(fd, " %s\n", layersAbove().description(node).c_str());
    int total = 1;
    for (Node* child : layersAbove().children(node)) total += printSceneGraph(fd, child, level + 1);
    return total;
}

void Console::commandTextures(int fd, const std::string& args) {
    if (args == "flush") {
        postToMainThread([] { layersAbove().removeAllTextures(); });
    } else if (args.empty()) {
        postToMainThread([fd] {
            std::string info;
            // When the call returns false, just the prompt is sent.
            if (layersAbove().cachedTextureInfo(info)) sendFormatted(fd, "%s", info.c_str());
            sendPrompt(fd);
        });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

intptr_t Console::newTouchId() {
    // Seeded with the clock in whole seconds, so the id follows the current second and is not a
    // running count.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    _touchId = std::rand();
    return _touchId;
}

void Console::commandTouch(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendBytes(fd, kTouchHelp, sizeof kTouchHelp - 1);
        return;
    }
    const std::vector<std::string> words = splitWords(args);
    if (words.empty()) return;
    if (words[0] == "tap") {
        // Three words in all: the directive and two coordinates. Everything is checked before an
        // id is drawn, so a bad command posts no touch.
        if (words.size() != 3 || !isTouchCoordinate(words[1]) || !isTouchCoordinate(words[2])) {
            sendBytes(fd, kInvalidTouchArguments, sizeof kInvalidTouchArguments - 1);
            return;
        }
        const auto x = static_cast<float>(atofTruncated(words[1].c_str()));
        const auto y = static_cast<float>(atofTruncated(words[2].c_str()));
        const intptr_t id = newTouchId();
        // Begin and end share one function and one id, so no other posted function can run between
        // them.
        postToMainThread([id, x, y] {
            GLView* glview = Director::getInstance()->getOpenGLView();
            if (!glview) return;
            glview->handleTouchesBegin(1, &id, &x, &y);
            glview->handleTouchesEnd(1, &id, &x, &y);
        });
    } else if (words[0] == "swipe") {
        // Five words: the directive and four coordinates, checked from the second word on.
        if (words.size() != 5 || !std::all_of(words.begin() + 1, words.end(), isTouchCoordinate)) {
            sendBytes(fd, kInvalidTouchArguments, sizeof kInvalidTouchArguments - 1);
            return;
        }
        const double x1 = atofTruncated(words[1].c_str());
        const double y1 = atofTruncated(words[2].c_str());
        const double x2 = atofTruncated(words[3].c_str());
        const double y2 = atofTruncated(words[4].c_str());
        const intptr_t id = newTouchId();
        // Begin, moves and end are posted one by one with the same id and need to run in that
        // order to form one gesture.
        postTouch(&GLView::handleTouchesBegin, id, static_cast<float>(x1), static_cast<float>(y1));

        // A straight line: one unit per move along the longer side, the matching fixed share along the other.
        const double dxTotal = std::fabs(x1 - x2);
        const double dyTotal = std::fabs(y1 - y2);
        // Equal coordinates choose -1, which does no harm because the distance along that axis is
        // 0.
        const double signX = x1 < x2 ? 1 : -1;
        const double signY = y1 < y2 ? 1 : -1;
        // On a tie the y axis leads, and the share along x is then 1 as well.
        const bool alongX = dxTotal > dyTotal;
        const double span = alongX ? dxTotal : dyTotal;
        int moves = 0;
        // Stops one unit short, as the end touch covers the last stretch. A swipe from (0,0) to
        // (4,2) has span 4 and moves to (1,0.5), (2,1) and (3,1.5) before ending at (4,2). With a
        // span of 1 or less there are no moves, so the divisions below do not meet a zero span.
        for (double remaining = span; remaining > 1; remaining -= 1) {
            ++moves;
            const double stepX = alongX ? 1 : dxTotal / span;
            const double stepY = alongX ? dyTotal / span : 1;
            // Each position is computed from the start point, so rounding errors do not add up
            // along the way.
            postTouch(&GLView::handleTouchesMove, id, static_cast<float>(x1 + signX * stepX * moves),
                      static_cast<float>(y1 + signY * stepY * moves));
        }
        postTouch(&GLView::handleTouchesEnd, id, static_cast<float>(x2), static_cast<float>(y2));
    }
}

// Reads a name, a space and Base64 data straight from the socket and writes the decoded bytes to a
// file in the writable folder: "a.txt TWFu" stores "Man" in a.txt.
void Console::commandUpload(int fd) {
    std::string name;
    // Bounds the name to 511 characters. An interrupted read uses up a turn too, and when the
    // turns run out without a space, the bytes that follow are read as data.
    for (int reads = 0; reads < kMaxUploadNameReads; ++reads) {
        char c;
        const ssize_t received = recv(fd, &c, 1, 0);
        if (received < 0 && errno == EINTR) continue;
        // A closed connection or an error also ends the name, and the code goes on with what has
        // arrived.
        if (received <= 0 || c == ' ') break;
        // A zero byte would cut the name short: it is refused with the forbidden characters.
        if (std::strchr(kForbiddenNameCharacters, c)) {
            sendBytes(fd, kInvalidFileName, sizeof kInvalidFileName);
            return;
        }
        name += c;
    }
    if (!isPlainFileName(name)) {
        sendBytes(fd, kInvalidFileName, sizeof kInvalidFileName);
        return;
    }
    const std::string path = FileUtils::getInstance()->getSuitableFOpen(writablePath() + name);
    // Never through a link: the upload stays inside the writable folder.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    // With O_NOFOLLOW, ELOOP is the error for a name that is itself a symbolic link; the client
    // gets the same answer as for a bad name.
    if (file < 0 && errno == ELOOP) {
        sendBytes(fd, kInvalidFileName, sizeof kInvalidFileName);
        return;
    }
    FILE* fp = file < 0 ? nullptr : fdopen(file, "wb");
    if (!fp) {
        // fdopen takes over the descriptor only when it succeeds; after a failure it is still open
        // and has to be closed here. On success fclose closes both.
        if (file >= 0) close(file);
        sendBytes(fd, kCannotCreateFile, sizeof kCannotCreateFile);
        return;
    }
    for (;;) {
        char group[4] = {'=', '=', '=', '='};
        bool limitReached = false;
        // A newline, a closed connection and an error all return less than four and end the
        // upload. An unfinished group is dropped: "TWFuTQ" and a newline write just "Man".
        if (readLineFromSocket(fd, group, sizeof group, &limitReached) < static_cast<ssize_t>(sizeof group))
            break;
        unsigned char* decoded = nullptr;
        const int length = base64DecodeAlloc(reinterpret_cast<unsigned char*>(group), sizeof group, &decoded);
        // Every group is decoded on its own, giving one to three bytes, or 0 when nothing could be
        // decoded. The buffer is then null or still owned here, and free accepts both.
        if (length > 0) std::fwrite(decoded, 1, static_cast<size_t>(length), fp);
        std::free(decoded);
    }
    std::fclose(fp);
}

void Console::commandVersion(int fd, const std::string&) {
    sendFormatted(fd, "%s\n", engineVersion());
}

}  // namespace fern
