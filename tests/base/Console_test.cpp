/*
 * Runs console commands by calling their handlers directly: a handler gets one end of a connected
 * socket pair and the test reads the reply at the other. Several commands only post their work to
 * the scheduler, so a test runs the command, checks that nothing has happened yet, and then calls
 * runPosted() to let the work take effect. Simulated touches end up in a recording GL view
 * attached to the director. The upload tests send the command's input through the same sockets and
 * then look at the files in a temporary folder.
 */
#include "base/Console.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "scene/Node.h"
#include "support/DirectorFixtures.h"
#include "support/SceneTestKit.h"
#include "support/TemporaryFolder.h"

using namespace fern;
using fern_test::makeOwned;
using fern_test::Owned;

namespace {

// What the GL view's touch handling received: phase, id and position of each touch.
struct TouchRecord {
    char phase;  // 'b'egin, 'm'ove, 'e'nd
    intptr_t id;
    float x, y;
};

// Flattens each touch call into one record per touch, in order of arrival, so a test can compare a
// whole gesture as a list.
class TouchRecordingGLView : public fern_test::RecordingGLView {
public:
    static TouchRecordingGLView* create() {
        auto* view = new TouchRecordingGLView();
        view->setFrameSize(320, 480);
        // The caller does not own the view; handing it to the director is what keeps it past the
        // next pool clear.
        view->autorelease();
        return view;
    }
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        record('b', num, ids, xs, ys);
    }
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        record('m', num, ids, xs, ys);
    }
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        record('e', num, ids, xs, ys);
    }

    std::vector<TouchRecord> touches;

private:
    void record(char phase, int num, const intptr_t ids[], const float xs[], const float ys[]) {
        // The three arrays run in parallel: index i in each describes the same touch, and a num of
        // 0 records nothing.
        for (int i = 0; i < num; ++i) touches.push_back({phase, ids[i], xs[i], ys[i]});
    }
};

// The director's console with a connected socket pair: commands get one end, the test reads the other.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
        director = Director::getInstance();
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
    }
    void TearDown() override {
        // The exit test sets this end to -1 after the command has closed it. Closing the old
        // number again could hit an unrelated descriptor that has since been given the same
        // number.
        if (sockets[0] >= 0) close(sockets[0]);
        close(sockets[1]);
        director->setOpenGLView(nullptr);
    }

    void run(const std::string& command, const std::string& args = "") {
        // Calls the handler on the test's own thread. at() throws for a name that is not in the
        // table, so a mistyped command fails instead of passing quietly.
        console->getCommands().at(command).handler(sockets[0], args);
    }
    // Runs what the commands posted to the main thread.
    void runPosted() { director->getScheduler()->update(0); }
    // Everything the console has sent so far.
    std::string received() {
        std::string bytes;
        char buffer[4096];
        ssize_t count;
        // MSG_DONTWAIT makes recv fail once nothing is pending, which ends the loop. A blocking
        // read would hang, because the other end stays open.
        while ((count = recv(sockets[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            bytes.append(buffer, count);
        return bytes;
    }
    void sendToConsole(const std::string& bytes) {
        // Writes at the test's end, so the bytes wait at sockets[0], where a command reads its
        // input.
        ASSERT_EQ(send(sockets[1], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    TouchRecordingGLView* attachTouchView() {
        auto* view = TouchRecordingGLView::create();
        director->setOpenGLView(view);
        return view;
    }

    fern_test::TestApplication application;
    Director* director = nullptr;
    Console* console = nullptr;
    int sockets[2] = {-1, -1};
};

TEST_F(ConsoleTest, HelpListsEveryCommandInNameOrderByteForByte) {
    run("help");
    // The heading has 21 characters; the length 22 also takes in the literal's closing zero byte,
    // which is part of the reply. A plain literal would drop it and the comparison would fail.
    const std::string expected =
        std::string("\nAvailable commands:\n", 22) +
        "\tallocator\t\tDisplay allocator diagnostics for all allocators\n"
        "\tconfig\t\t\tPrint the Configuration object\n"
        "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. "
        "Args: [on | off]\n"
        "\tdirector\t\tdirector commands, type -h or [director help] to list supported "
        "directives\n"
        "\texit\t\t\tClose connection to the console\n"
        "\tfileutils\t\tFlush or print the FileUtils info. Args: [flush | ] \n"
        "\tfps\t\t\tTurn on / off the FPS. Args: [on | off] \n"
        "\thelp\t\t\tPrint this message\n"
        "\tprojection\t\tChange or print the current projection. Args: [2d | 3d]\n"
        "\tresolution\t\tChange or print the window resolution. Args: [width height "
        "resolution_policy | ]\n"
        "\tscenegraph\t\tPrint the scene graph\n"
        "\ttexture\t\t\tFlush or print the TextureCache info. Args: [flush | ] \n"
        "\ttouch\t\t\tsimulate touch event via console, type -h or [touch help] to list "
        "supported directives\n"
        "\tupload\t\t\tupload file. Args: [filename base64_encoded_data]\n"
        "\tversion\t\t\tprint version string \n";
    EXPECT_EQ(received(), expected);
    EXPECT_EQ(console->getCommands().size(), 15u);
}

TEST_F(ConsoleTest, DirectiveHelpTextsHaveTheirExactLengths) {
    // Both spellings must give the same text. Reading the reply inside the loop empties the socket
    // before the second round.
    for (const char* args : {"help", "-h"}) {
        run("director", args);
        const std::string help = received();
        EXPECT_EQ(help.size(), 329u);
        EXPECT_EQ(help.rfind("available director directives:\n\tpause, ", 0), 0u);
        EXPECT_EQ(help.substr(help.size() - 19), "was called earlier\n");
    }
    run("touch", "-h");
    EXPECT_EQ(received(),
              "available touch directives:\n\ttap x y: simulate touch tap at (x,y)\n\tswipe x1 y1 x2 y2: "
              "simulate touch swipe from (x1,y1) to (x2,y2).\n");
    run("touch", "help");
    // The length of the text above without a zero byte: 28 for the heading, 38 for the tap line
    // and 66 for the swipe line.
    EXPECT_EQ(received().size(), 132u);
}

TEST_F(ConsoleTest, RepliesToArgumentsItDoesNotKnow) {
    struct Case {
        const char* command;
        const char* args;
        std::string reply;
    };
    // The replies are compared byte for byte, including whether they end in a newline. Touch
    // arguments are split on runs of white space, so "tap  1" holds one number, not two. A
    // directive that is not known gets no reply, while a known one with bad numbers gets the error
    // text.
    const Case cases[] = {
        {"projection", "4d", "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n"},
        {"projection", "", "Current projection: 3d\n"},
        {"fileutils", "purge", "Unsupported argument: 'purge'. Supported arguments: 'flush' or nothing"},
        {"texture", "all", "Unsupported argument: 'all'. Supported arguments: 'flush' or nothing"},
        {"debugmsg", "", "Debug message is: off\n"},
        {"debugmsg", "maybe", "Debug message is: off\n"},
        {"fps", "", "FPS is: off\n"},
        {"version", "", "fern-3.9\n"},
        {"allocator", "",
         "allocator diagnostics not available. FN_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in fnConfig"},
        {"touch", "tap 1", "touch: invalid arguments.\n"},
        {"touch", "tap a b", "touch: invalid arguments.\n"},
        {"touch", "tap 1 2 3", "touch: invalid arguments.\n"},
        {"touch", "tap  1", "touch: invalid arguments.\n"},
        {"touch", "swipe 1 2 3", "touch: invalid arguments.\n"},
        {"touch", "swipe 1 2 3 x", "touch: invalid arguments.\n"},
        // Far off any screen, or not finite: a swipe would never end.
        {"touch", "swipe 0 0 1e30 0", "touch: invalid arguments.\n"},
        {"touch", "tap inf 2", "touch: invalid arguments.\n"},
        {"touch", "drag 1 2", ""},
        {"touch", "", ""},
        {"director", "jump", ""},
    };
    for (const Case& c : cases) {
        run(c.command, c.args);
        EXPECT_EQ(received(), c.reply) << c.command << " " << c.args;
    }
    // None of the commands above may have posted work that answers later.
    runPosted();
    EXPECT_EQ(received(), "");
}

TEST_F(ConsoleTest, IsFloatReadsTheWholeTextOnly) {
    EXPECT_TRUE(isFloat("1.5"));
    EXPECT_TRUE(isFloat("-2"));
    EXPECT_TRUE(isFloat("1e3"));
    // A space on either side is refused, although common number parsers skip leading ones.
    EXPECT_FALSE(isFloat(" 1"));
    EXPECT_FALSE(isFloat("1 "));
    EXPECT_FALSE(isFloat("1x"));
    EXPECT_FALSE(isFloat(""));
    // Runs of spaces, tabs and newlines count as one separator, and those at the ends produce no
    // empty words.
    EXPECT_EQ(splitWords("  swipe\t1  2\n"), (std::vector<std::string>{"swipe", "1", "2"}));
}

TEST_F(ConsoleTest, TapPostsOneBeganAndEndedTouch) {
    TouchRecordingGLView* view = attachTouchView();
    run("touch", "tap 100 200");
    EXPECT_TRUE(view->touches.empty()) << "the touch waits for the main thread";
    runPosted();
    // Fatal, because the lines below index both records.
    ASSERT_EQ(view->touches.size(), 2u);
    EXPECT_EQ(view->touches[0].phase, 'b');
    EXPECT_EQ(view->touches[1].phase, 'e');
    // Begin and end share an id; with different ids the touch would begin and never end.
    EXPECT_EQ(view->touches[0].id, view->touches[1].id);
    for (const TouchRecord& touch : view->touches) {
        EXPECT_EQ(touch.x, 100);
        EXPECT_EQ(touch.y, 200);
    }
}

// A swipe posts a begin at its start, moves one unit apart along its longer side on the straight line to
// its end, and an end there; all with one id.
struct SwipeCase {
    const char* args;
    // The whole sequence, begin and end included, so a swipe with n moves lists n + 2 points.
    std::vector<std::pair<float, float>> expected;
};

class ConsoleSwipeTest : public ConsoleTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(ConsoleSwipeTest, MovesInAStraightLine) {
    TouchRecordingGLView* view = attachTouchView();
    run("touch", GetParam().args);
    runPosted();
    const auto& expected = GetParam().expected;
    ASSERT_EQ(view->touches.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TouchRecord& touch = view->touches[i];
        // The phase follows from the position alone: the first record begins, the last ends, and
        // whatever lies between is a move.
        EXPECT_EQ(touch.phase, i == 0 ? 'b' : i + 1 == expected.size() ? 'e' : 'm') << i;
        EXPECT_EQ(touch.id, view->touches[0].id);
        EXPECT_NEAR(touch.x, expected[i].first, 1e-4) << i;
        EXPECT_NEAR(touch.y, expected[i].second, 1e-4) << i;
    }
}

// Builds the expected points of a swipe: the start, then the start plus k steps for k from 1 to
// moves, then the end as given. For example, from (0, 8) with step (0.25, -1) and 7 moves it
// yields (0.25, 7) up to (1.75, 1), and then the end (2, 0).
std::vector<std::pair<float, float>> line(std::pair<float, float> from, std::pair<float, float> step,
                                          int moves, std::pair<float, float> to) {
    std::vector<std::pair<float, float>> points{from};
    for (int k = 1; k <= moves; ++k)
        points.emplace_back(from.first + step.first * k, from.second + step.second * k);
    points.push_back(to);
    return points;
}

// The step is the distance divided by its longer side: 10 by 5 gives (1, 0.5), and 2 by -8 gives
// (0.25, -1). The last step would land on the end itself, so a longer side of 10 has 9 moves. A
// swipe whose longer side is 1 or less has no moves, as the last two cases show with lengths of 0
// and 0.5.
const SwipeCase kSwipeCases[] = {
    {"swipe 0 0 10 0", line({0, 0}, {1, 0}, 9, {10, 0})},
    {"swipe 0 0 10 5", line({0, 0}, {1, 0.5f}, 9, {10, 5})},
    {"swipe 10 10 0 20", line({10, 10}, {-1, 1}, 9, {0, 20})},
    {"swipe 0 8 2 0", line({0, 8}, {0.25f, -1}, 7, {2, 0})},
    {"swipe 0 0 0 0", {{0, 0}, {0, 0}}},
    {"swipe 5 5 5.5 5", {{5, 5}, {5.5f, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleSwipeTest, ::testing::ValuesIn(kSwipeCases));

TEST_F(ConsoleTest, DirectorDirectivesRunAtOnceOrOnTheMainThread) {
    run("director", "pause");
    EXPECT_FALSE(director->isPaused());
    runPosted();
    EXPECT_TRUE(director->isPaused());
    // Unlike pause, resume takes effect inside the handler, so no runPosted() comes before the
    // check.
    run("director", "resume");
    EXPECT_FALSE(director->isPaused());

    run("fps", "on");
    EXPECT_FALSE(director->isDisplayStats());
    runPosted();
    EXPECT_TRUE(director->isDisplayStats());
    run("fps");
    EXPECT_EQ(received(), "FPS is: on\n");
}

TEST_F(ConsoleTest, ProjectionAndResolutionChangeOnTheMainThread) {
    attachTouchView();
    run("resolution");
    EXPECT_EQ(received(),
              "Window Size:\n\t320 x 480 (points)\n\t320 x 480 (pixels)\n\t320 x 480 (design resolution)\n"
              "Resolution Policy: 5\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 320 x 480\n");
    // Both changes are only posted here and run in one scheduler update. The third argument is the
    // policy's number: 2 comes out as SHOW_ALL below.
    run("resolution", "160 240 2");
    run("projection", "2d");
    runPosted();
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    EXPECT_EQ(director->getOpenGLView()->getDesignResolutionSize(), Size(160, 240));
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    run("projection");
    // Only the query has answered; the two changes sent nothing.
    EXPECT_EQ(received(), "Current projection: 2d\n");
}

TEST_F(ConsoleTest, SceneGraphListsNodesByDepth) {
    Owned<Node> root = makeOwned<Node>();
    Owned<Node> child = makeOwned<Node>();
    Owned<Node> grandchild = makeOwned<Node>();
    Owned<Node> second = makeOwned<Node>();
    child->addChild(grandchild.get());
    root->addChild(child.get());
    root->addChild(second.get());
    // The result counts the nodes visited: the root, two children and one grandchild make 4.
    EXPECT_EQ(console->printSceneGraph(sockets[0], root.get(), 0), 4);
    // One description serves for all four lines, which holds only while it contains nothing that
    // differs between these nodes, such as a child count. Each line starts with one dash per level
    // and a space, and a node's children come before its next sibling.
    const std::string description = root->getDescription();
    EXPECT_EQ(received(),
              " " + description + "\n- " + description + "\n-- " + description + "\n- " + description + "\n");

    // Without a running scene there is nothing to walk.
    run("scenegraph");
    EXPECT_EQ(received(), "");
    runPosted();
    EXPECT_EQ(received(), "\nTotal Nodes: 0\n> ");
}

TEST_F(ConsoleTest, ConfigAndFileUtilsPrintOnTheMainThread) {
    run("config");
    EXPECT_EQ(received(), "");
    runPosted();
    const std::string config = received();
    // Posted output ends with a fresh prompt. Were the reply empty, size() - 2 would wrap and
    // substr() would throw, which fails the test as well.
    EXPECT_EQ(config.substr(config.size() - 2), "> ");
    EXPECT_NE(config.find("fern.version"), std::string::npos) << config;

    FileUtils* fileUtils = FileUtils::getInstance();
    // Looks up a name first, so that the printout and the flush below meet a file layer that has
    // been used.
    fileUtils->fullPathForFilename("/absolute/name.png");
    run("fileutils");
    runPosted();
    const std::string info = received();
    EXPECT_EQ(info.rfind("\nSearch Paths:\n", 0), 0u);
    EXPECT_NE(info.find("\nWritable Path:\n" + fileUtils->getWritablePath() + "\n"), std::string::npos);
    EXPECT_EQ(info.substr(info.size() - 2), "> ");

    run("fileutils", "flush");
    // Flushing happens inside the handler, so the cache is checked without runPosted().
    EXPECT_TRUE(fileUtils->getFullPathCache().empty());
}

TEST_F(ConsoleTest, ExitClosesTheConnection) {
    run("exit");
    char byte;
    // A result of 0 means the peer has closed. The read may block, so a command that left the
    // socket open would hang the test instead of failing it.
    EXPECT_EQ(recv(sockets[1], &byte, 1, 0), 0) << "the client sees the end of the stream";
    // Tells TearDown that this end is already closed.
    sockets[0] = -1;
}

TEST_F(ConsoleTest, LogLinesAreKeptOnlyWhileForwardingIsOn) {
    // Keeps the log lines out of the test's own output; the captured text is thrown away.
    testing::internal::CaptureStdout();
    log("before");
    run("debugmsg", "on");
    log("abc");
    logMessage("n=%d", 5);
    run("debugmsg", "off");
    log("after");
    testing::internal::GetCapturedStdout();
    // Kept lines end in a newline, formatted ones too. Turning forwarding off stops new lines but
    // leaves those already kept.
    EXPECT_EQ(console->getDebugMessages(), (std::vector<std::string>{"abc\n", "n=5\n"}));
    run("debugmsg");
    EXPECT_EQ(received(), "Debug message is: off\n");
}

// Uploads write into one writable folder for the whole process: the console asks for it only once. The
// folder lives as long as the process and is emptied after each test.
class ConsoleUploadTest : public ConsoleTest {
protected:
    void SetUp() override {
        // The base goes first, so that the director and the console exist before the writable path
        // is set.
        ConsoleTest::SetUp();
        // The file layer goes with each test's end.
        FileUtils::getInstance()->setWritablePath(folder.path() + "/");
    }
    void TearDown() override {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            // Removes the entries and not the folder, whose path the console goes on using.
            // Directories left by a test go with their contents, and a symbolic link is removed
            // without touching its target.
            std::filesystem::remove_all(entry.path());
        }
        ConsoleTest::TearDown();
    }

    // Sends the command's input, then runs it; answers the reply.
    std::string upload(const std::string& input) {
        // The input has to be waiting before the command runs, since both use this one thread: a
        // command that found nothing to read would wait for bytes nobody could send.
        sendToConsole(input);
        console->commandUpload(sockets[0]);
        return received();
    }

    // Static, because a folder per test would vanish while the console still held the first path.
    static fern_test::TemporaryFolder folder;
};

fern_test::TemporaryFolder ConsoleUploadTest::folder;

// The text has 27 characters; the 28th byte is the closing zero, which the reply includes.
const std::string kInvalidName("upload: invalid file name!\n", 28);

TEST_F(ConsoleUploadTest, WritesTheDecodedGroups) {
    // Eight characters make two groups of four, or six bytes; the padding sign takes one off,
    // leaving the five of "hello". Success sends no reply.
    EXPECT_EQ(upload("hello.txt aGVsbG8=\n"), "");
    EXPECT_EQ(fern_test::readFile(folder.file("hello.txt")), "hello");
    // A trailing short group is dropped.
    EXPECT_EQ(upload("hi.txt aGVsbG8=aGk\n"), "");
    EXPECT_EQ(fern_test::readFile(folder.file("hi.txt")), "hello");
    // Through the table, too.
    sendToConsole("table.bin AAEC\n");
    // The argument has no effect: name and data come from the socket. AAEC stands for the values
    // 0, 0, 4 and 2, whose 24 bits are the bytes 0, 1 and 2.
    run("upload", "ignored");
    EXPECT_EQ(fern_test::readFile(folder.file("table.bin")), std::string("\0\1\2", 3));
}

TEST_F(ConsoleUploadTest, RefusesNamesOutsideTheWritableFolder) {
    fern_test::TemporaryFolder outside;
    const std::string target = outside.write("target.txt", "keep");
    // The link's own name is harmless, but writing through it would change a file outside the
    // folder.
    ASSERT_EQ(symlink(target.c_str(), folder.file("link.txt").c_str()), 0);

    // The name with a zero byte needs its length of 5 spelled out, or the string would end at
    // "nul".
    const std::vector<std::string> names = {
        "../escape.txt", "a/b.txt", "a\\b", "..", "c:d", "q?", "star*", std::string("nul\0x", 5), "link.txt"};
    for (const std::string& name : names) {
        EXPECT_EQ(upload(name + " aGVsbG8=\n"), kInvalidName) << name;
        received();
        // What the refused command left unread.
        char rest[64];
        // Drains the command's own end. Otherwise the next upload would take the leftover data for
        // the start of its input.
        while (recv(sockets[0], rest, sizeof rest, MSG_DONTWAIT) > 0) {
        }
    }
    EXPECT_EQ(fern_test::readFile(target), "keep");
    EXPECT_FALSE(fern_test::exists(outside.file("escape.txt")));
}

TEST_F(ConsoleUploadTest, DotsInsideANameArePlain) {
    // Only the name that is exactly two dots is refused; longer names containing them are ordinary
    // files.
    for (const std::string name : {"a..b", "x..", "..y", "..."}) {
        EXPECT_EQ(upload(name + " aGVsbG8=\n"), "") << name;
        EXPECT_EQ(fern_test::readFile(folder.file(name)), "hello") << name;
    }
}

TEST_F(ConsoleUploadTest, ReportsAFileItCannotCreate) {
    // A directory already has this name, so opening a file there for writing fails.
    ASSERT_EQ(mkdir(folder.file("taken").c_str(), 0755), 0);
    // 19 characters and the closing zero byte make 20.
    EXPECT_EQ(upload("taken aGVsbG8=\n"), std::string("can't create file!\n", 20));
}

}  // namespace
