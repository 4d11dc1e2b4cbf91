// bench/frame_stalls.sh over stand-ins for the game and the promotion server: its exit status is the
// run's outcome, whatever became of the server it stops on the way out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "scripts/ScriptRun.h"
#include "support/TemporaryFolder.h"

namespace {

using fern_test::kSourceDir;

using fern_test::runScript;
using Outcome = fern_test::ScriptOutcome;

void writeProgram(const fern_test::TemporaryFolder& folder, const std::string& path,
                  const std::string& body) {
    const std::string file = folder.write(path, "#!/usr/bin/env bash\n" + body);
    chmod(file.c_str(), 0755);
}

TEST(FrameStalls, TheStatusIsTheRunsOutcomeAndTheServerAndWorkFilesGo) {
    struct Case {
        const char* what;
        const char* gameExit;  // the stand-in game's exit status
        const char* limit;     // LIMIT_MS
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"every frame within the limit", "0", "33", 0, "frame_stalls: no frame over 33 ms"},
        {"a frame over the limit", "0", "10", 1, "the worst frame takes 20.0 ms"},
        {"a run that fails", "3", "33", 1, "frame_stalls: run 1 failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fern_test::TemporaryFolder build;
        fern_test::TemporaryFolder temporary;
        // The server answers with its port and runs until it is stopped, as the real one does.
        writeProgram(build, "bench/promo_server", "echo 1 > \"$2\"\nexec sleep 300\n");
        writeProgram(
            build, "tarnhop",
            std::string("for f in 1 2 3 4; do\n"
                        "  echo \"frame $f cpu $((f * 5)).000 ms, 0 page faults, ending at 1.0 s: Scene\"\n"
                        "done\n"
                        "exit ") +
                c.gameExit + "\n");
        const Outcome outcome = runScript("TMPDIR='" + temporary.path() + "' LIMIT_MS=" + c.limit + " '" +
                                          kSourceDir + "/bench/frame_stalls.sh' '" + build.path() + "' 1");
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "the script's work folder is left behind";
    }
}

}  // namespace
