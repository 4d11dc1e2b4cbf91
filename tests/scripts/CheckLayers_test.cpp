#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripts/ScriptRun.h"
#include "support/TemporaryFolder.h"

namespace {

using fern_test::kSourceDir;

using fern_test::runScript;
using Outcome = fern_test::ScriptOutcome;

Outcome checkLayers(const std::string& arguments) {
    return runScript("'" + kSourceDir + "/scripts/check-layers' " + arguments);
}

// The project's own ranks and door, without its exceptions: a fixture tree names its own.
std::string projectRanks() {
    std::istringstream layers(fern_test::readFile(kSourceDir + "/scripts/layers.txt"));
    std::string ranks;
    for (std::string line; std::getline(layers, line);) {
        if (line.rfind("rank ", 0) == 0 || line.rfind("door ", 0) == 0) ranks += line + "\n";
    }
    return ranks;
}

// The project's ranks, and whatever lines a case adds, as a fixture tree's layers.txt. A source that a rank
// names must exist: each one the project ranks that the tree does not hold yet is written empty.
void writeRanks(const fern_test::TemporaryFolder& folder, const std::string& more = "") {
    const std::string ranks = projectRanks();
    folder.write("scripts/layers.txt", ranks + more);
    std::istringstream lines(ranks);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("rank ", 0) != 0) continue;
        std::istringstream members(line.substr(5, line.find('|') - 5));
        for (std::string member; members >> member;) {
            const bool isSource = member.find('.', member.rfind('/') + 1) != std::string::npos;
            if (isSource && !fern_test::exists(folder.file(member))) folder.write(member, "");
        }
    }
}

// A tree of sources checked against the project's ranks, with whatever exceptions a case lists.
class CheckLayersTree : public ::testing::Test {
protected:
    void source(const std::string& path, const std::string& includes) { _folder.write(path, includes); }
    Outcome check(const std::string& exceptions = "") {
        writeRanks(_folder, exceptions);
        return checkLayers("--root '" + _folder.path() + "'");
    }

    fern_test::TemporaryFolder _folder;
};

TEST_F(CheckLayersTree, AnUpwardIncludeFailsUntilItIsListedWithItsReason) {
    source("engine/renderer/Probe.cpp", "#include \"base/Ref.h\"\n#include \"scene/Node.h\"\n");

    Outcome refused = check();
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("engine/renderer/Probe.cpp:2: includes scene/Node.h"), std::string::npos)
        << refused.output;

    Outcome listed = check("exception engine/renderer/Probe.cpp scene/Node.h | the probe looks up\n");
    EXPECT_EQ(listed.status, 0) << listed.output;

    Outcome unexplained = check("exception engine/renderer/Probe.cpp scene/Node.h\n");
    EXPECT_EQ(unexplained.status, 1) << unexplained.output;
    EXPECT_NE(unexplained.output.find("exception FILE INCLUDE | reason"), std::string::npos)
        << unexplained.output;
}

TEST_F(CheckLayersTree, AnExceptionWhoseIncludeIsGoneFails) {
    source("engine/renderer/Probe.cpp", "#include \"base/Ref.h\"\n");
    Outcome stale = check("exception engine/renderer/Probe.cpp scene/Node.h | the probe looked up once\n");
    EXPECT_EQ(stale.status, 1) << stale.output;
    EXPECT_NE(stale.output.find("no longer includes scene/Node.h"), std::string::npos) << stale.output;
}

// A rank may name one source, which must be there: a misspelt name would rank nothing, and leave the source
// it meant ranked with its folder.
TEST_F(CheckLayersTree, ARankOfASourceThatIsNotThereFails) {
    source("engine/base/Scheduler.cpp", "#include \"base/Ref.h\"\n");
    Outcome misspelt = check("rank engine/base/Schedular.cpp | ranked apart\n");
    EXPECT_EQ(misspelt.status, 1) << misspelt.output;
    EXPECT_NE(misspelt.output.find("engine/base/Schedular.cpp is ranked, but no such source exists"),
              std::string::npos)
        << misspelt.output;

    Outcome present = check("rank engine/base/Scheduler.cpp | ranked apart\n");
    EXPECT_EQ(present.status, 0) << present.output;
}

// Each source alone in a tree: its one line (an include, or none), and whether the check lets it.
TEST(CheckLayersCases, IncludesAreJudgedByTheRankOfTheirFolders) {
    const struct {
        const char* path;
        const char* line;
        bool passes;
    } cases[] = {
        {"engine/scene/Sprite.cpp", "#include \"renderer/Texture2D.h\"", true},
        {"engine/actions/Action.cpp", "#include \"scene/Node.h\"", true},
        {"engine/scene/Node.cpp", "#include \"actions/ActionManager.h\"", true},
        {"engine/platform/ios/Probe.cpp", "#include \"base/Director.h\"", true},
        {"engine/ui/Probe.h", "#include \"Probe2.h\"", true},
        {"engine/renderer/Probe.cpp", "#include <scene/Node.h>", false},
        {"engine/renderer/Probe.cpp", "#include \"engine/scene/Node.h\"", false},
        {"engine/renderer/Probe.cpp", "#include \"../scene/Node.h\"", false},
        {"engine/renderer/Probe.cpp", "#include \"../../host/app/Log.h\"", false},
        {"engine/base/Probe.h", "  #  include \"ui/Widget.h\"", false},
        {"engine/math/Probe.cpp", "#include \"base/Ref.h\"", false},
        {"engine/ui/Probe.cpp", "#include \"game/RQ_Play.h\"", false},
        {"game/Probe.cpp", "#include \"shell/ios/AppController.h\"", false},
        {"game/Probe.cpp", "#include \"ui/Button.h\"", true},
        {"promo/Probe.cpp", "#include \"shell/ios/AppController.h\"", true},
        {"host/app/Probe.cpp", "#include \"platform/GLView.h\"", false},
        // The door to host/: the platform sides only.
        {"engine/platform/ios/Probe.cpp", "#include \"host/app/Log.h\"", true},
        {"engine/network/Probe.cpp", "#include \"host/net/Url.h\"", true},
        {"shell/ios/Probe.cpp", "#include \"host/app/Log.h\"", true},
        {"host/app/Probe.cpp", "#include \"host/app/Log.h\"", true},
        {"engine/platform/Probe.cpp", "#include \"host/app/Log.h\"", false},
        {"game/Probe.cpp", "#include \"host/app/Log.h\"", false},
        // A new engine folder needs a rank before it builds, also when its files include nothing.
        {"engine/physics/Probe.cpp", "#include \"base/Ref.h\"", false},
        {"engine/physics/Probe.h", "int probe();", false},
        // The director's source has a rank of its own, over the engine's folders and under the game.
        {"engine/base/Director.cpp", "#include \"scene/Scene.h\"", true},
        {"engine/base/Director.cpp", "#include \"game/RQ_Play.h\"", false},
        {"engine/base/Scheduler.cpp", "#include \"scene/Scene.h\"", false},
    };
    for (const auto& c : cases) {
        fern_test::TemporaryFolder folder;
        writeRanks(folder);
        folder.write(c.path, std::string(c.line) + "\n");
        Outcome outcome = checkLayers("--root '" + folder.path() + "'");
        EXPECT_EQ(outcome.status, c.passes ? 0 : 1) << c.path << ": " << c.line << "\n" << outcome.output;
    }
}

TEST(CheckLayersProject, TheTreeKeepsItsLayersAndTheReadmeDrawsThem) {
    Outcome tree = checkLayers("");
    EXPECT_EQ(tree.status, 0) << tree.output;

    Outcome picture = checkLayers("--picture");
    ASSERT_EQ(picture.status, 0) << picture.output;
    std::string indented;
    std::istringstream lines(picture.output);
    for (std::string line; std::getline(lines, line);) indented += line.empty() ? "\n" : "    " + line + "\n";
    const std::string readme = fern_test::readFile(kSourceDir + "/README.md");
    EXPECT_NE(readme.find(indented), std::string::npos) << "README.md should show, indented by four:\n"
                                                        << picture.output;
}

}  // namespace
