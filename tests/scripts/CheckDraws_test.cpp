/*
 * Runs the check-draws script on small temporary trees and on the project itself, judging it by
 * exit status and message. The rule under test works both ways: a file that calls a GL draw must
 * be in scripts/draws.txt with a reason, and a listed file must still draw. Most trees therefore
 * start with a BufferDraw source and a list naming it, which pass together, so a failure comes
 * from what the case adds.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scripts/ScriptRun.h"
#include "support/TemporaryFolder.h"

namespace {

using fern_test::kSourceDir;

using fern_test::runScript;
using Outcome = fern_test::ScriptOutcome;

// The arguments go into the command as they stand, so a caller has to quote its own paths.
Outcome checkDraws(const std::string& arguments) {
    return runScript("'" + kSourceDir + "/scripts/check-draws' " + arguments);
}

const char* const kBufferDraw = "engine/renderer/BufferDraw.cpp";
const char* const kDraw = "    glDrawElements(mode, count, type, reinterpret_cast<const void*>(offset));\n";
// Names the same path as kBufferDraw, and ends in a newline so that further entries can be
// appended.
const char* const kListed = "buffers engine/renderer/BufferDraw.cpp | the one draw from GL buffers\n";

// A tree whose only draw is its BufferDraw's, listed, with whatever a case adds.
class CheckDrawsTree : public ::testing::Test {
protected:
    // The file has to exist and draw before any check, because kListed names it and an entry
    // without a draw fails.
    void SetUp() override { source(kBufferDraw, kDraw); }
    void source(const std::string& path, const std::string& text) { _folder.write(path, text); }
    // Writes the list on each call while the sources stay, so a test can try one tree against
    // several lists in turn.
    Outcome check(const std::string& list = kListed) {
        _folder.write("scripts/draws.txt", list);
        return checkDraws("--root '" + _folder.path() + "'");
    }

    fern_test::TemporaryFolder _folder;
};

TEST_F(CheckDrawsTree, ADrawOutsideTheListFailsUntilItIsListedWithItsReason) {
    // Shows that the tree passes as it is, so the failure below is the probe's doing.
    EXPECT_EQ(check().status, 0);

    // The draw stands on the second line of the text, which is where the :2: in the expected
    // message comes from.
    source("tests/renderer/Probe_test.cpp", "void probe() {\n    glDrawArrays(GL_POINTS, 0, 1);\n}\n");
    Outcome refused = check();
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("tests/renderer/Probe_test.cpp:2: calls a GL draw"), std::string::npos)
        << refused.output;

    Outcome listed = check(std::string(kListed) + "client tests/renderer/Probe_test.cpp | one point\n");
    EXPECT_EQ(listed.status, 0) << listed.output;

    // Three ways to spoil an entry: no bar, a bar with no reason after it, and an unknown kind.
    // Each must be answered with the expected format.
    for (const char* entry :
         {"client tests/renderer/Probe_test.cpp\n", "client tests/renderer/Probe_test.cpp |\n",
          "points tests/renderer/Probe_test.cpp | one point\n"}) {
        Outcome malformed = check(std::string(kListed) + entry);
        EXPECT_EQ(malformed.status, 1) << entry << malformed.output;
        EXPECT_NE(malformed.output.find("\"client FILE | reason\""), std::string::npos) << malformed.output;
    }
}

// An entry stays true: its file is there and still draws.
TEST_F(CheckDrawsTree, AnEntryWhoseFileNoLongerDrawsFails) {
    // The file exists but names the draw only in a comment, whereas Gone.cpp below is never
    // written. Both get the same message.
    source("engine/scene/Probe.cpp", "// glDrawArrays(GL_POINTS, 0, 1); was here\n");
    for (const char* entry : {"client engine/scene/Probe.cpp | the probe drew\n",
                              "client engine/scene/Gone.cpp | the probe drew\n"}) {
        Outcome stale = check(std::string(kListed) + entry);
        EXPECT_EQ(stale.status, 1) << stale.output;
        EXPECT_NE(stale.output.find("calls no GL draw (or is gone); remove the entry"), std::string::npos)
            << stale.output;
    }
}

// The project's own list over a tree where each file it names draws: a draw planted in the renderer, the
// way a dropped BufferDraw would be written, fails it.
TEST_F(CheckDrawsTree, ADrawPlantedOutsideBufferDrawFailsAgainstTheProjectsList) {
    const std::string list = fern_test::readFile(kSourceDir + "/scripts/draws.txt");
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, file;
        words >> kind >> file;
        // Gives each listed file a draw, so that no entry counts as stale in this tree. Lines that
        // start with another word, and blank ones, are passed over.
        if (kind == "buffers" || kind == "client") source(file, kDraw);
    }
    Outcome project = check(list);
    EXPECT_EQ(project.status, 0) << project.output;

    // This fails the check only as long as the project's list does not name Renderer.cpp.
    source("engine/renderer/Renderer.cpp",
           "void drawRun() {\n    glDrawElements(GL_TRIANGLES, 6, "
           "GL_UNSIGNED_SHORT, nullptr);\n}\n");
    Outcome planted = check(list);
    EXPECT_EQ(planted.status, 1) << planted.output;
    EXPECT_NE(planted.output.find("engine/renderer/Renderer.cpp:2: calls a GL draw"), std::string::npos)
        << planted.output;
}

// Each text in a source beside the listed BufferDraw: whether the check lets it. Calls in code count; the
// functions named in comments, strings, raw strings and a wrapper's macro do not.
TEST(CheckDrawsCases, OnlyCallsInCodeCount) {
    // The failing cases cover several source folders and a header, then text that could mislead a
    // scanner: in 1'000, '"' and "a\"b" a quote mark wrongly taken as opening a literal would hide
    // the call after it. The passing ones include longer identifiers that merely contain the name,
    // a build folder and a Markdown file.
    const struct {
        const char* path;
        const char* text;
        bool passes;
    } cases[] = {
        {"engine/renderer/Probe.cpp", "glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);", false},
        {"engine/scene/Probe.cpp", "    if (ok) glDrawArrays (GL_POINTS, 0, 1);", false},
        {"game/Probe.cpp", "::glDrawArrays(GL_POINTS, 0, 1);", false},
        {"host/views/Probe.cpp", "glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);", false},
        {"tests/renderer/Probe_test.cpp", "glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);",
         false},
        {"bench/probe_bench.cpp", "glDrawArrays(GL_POINTS, 0, 1);", false},
        {"fuzz/probe_fuzz.cpp", "glDrawArrays(GL_POINTS, 0, 1);", false},
        {"engine/renderer/Probe.h", "inline void f() { glDrawArrays(GL_POINTS, 0, 1); }", false},
        {"engine/renderer/Probe.cpp", "glDrawElements(\n    GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);",
         false},
        {"engine/renderer/Probe.cpp", "int n = 1'000; glDrawArrays(GL_POINTS, 0, n);", false},
        {"engine/renderer/Probe.cpp", "char q = '\"'; glDrawArrays(GL_POINTS, 0, 1);", false},
        {"engine/renderer/Probe.cpp", "const char* s = \"a\\\"b\"; glDrawArrays(GL_POINTS, 0, 1);", false},
        {"engine/renderer/Probe.cpp", "/* a note */ glDrawArrays(GL_POINTS, 0, 1);", false},
        {"tests/renderer/Probe_test.cpp", "EXPECT_EQ(gl.count(\"glDrawElements\"), 1);", true},
        {"tests/renderer/Probe_test.cpp", "EXPECT_EQ(gl.trace()[0], \"glDrawElements(4, 6, 5123, 0)\");",
         true},
        {"engine/renderer/Probe.cpp", "// glDrawArrays(GL_POINTS, 0, 1) would read client memory", true},
        {"engine/renderer/Probe.cpp", "/* glDrawArrays(GL_POINTS, 0, 1); */", true},
        {"engine/renderer/Probe.cpp", "/*\n   glDrawArrays(GL_POINTS, 0, 1);\n*/", true},
        {"tests/renderer/Probe_test.cpp",
         "const char* s = R\"glsl(\nglDrawArrays(GL_POINTS, 0, 1);\n)glsl\";", true},
        {"tests/support/Probe.cpp",
         "FERN_RECORD_GL(void, glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))", true},
        {"engine/renderer/Probe.cpp", "recordglDrawArrays(1); glDrawArraysCount(2);", true},
        {"build-dev/Probe.cpp", "glDrawArrays(GL_POINTS, 0, 1);", true},
        {"docs/Probe.md", "glDrawArrays(GL_POINTS, 0, 1);", true},
    };
    // Several cases share a path, and a failing source left behind would spoil the next case, so
    // each gets a new folder.
    for (const auto& c : cases) {
        fern_test::TemporaryFolder folder;
        folder.write(kBufferDraw, kDraw);
        folder.write("scripts/draws.txt", kListed);
        folder.write(c.path, std::string(c.text) + "\n");
        Outcome outcome = checkDraws("--root '" + folder.path() + "'");
        // Expects exactly 1 for a refusal, so a script that breaks with some other status does not
        // count as one.
        EXPECT_EQ(outcome.status, c.passes ? 0 : 1) << c.path << ": " << c.text << "\n" << outcome.output;
    }
}

// With no --root given, this runs on the project's real sources and list, so it fails when the two
// drift apart.
TEST(CheckDrawsProject, TheTreeDrawsFromBuffersOnlyThroughBufferDraw) {
    Outcome tree = checkDraws("");
    EXPECT_EQ(tree.status, 0) << tree.output;
}

}  // namespace
