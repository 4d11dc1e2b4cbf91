/*
 * Checks where the host looks for its folders and resources by pointing it at a temporary folder
 * and comparing the paths it answers. The data folder is taken from an environment variable, the
 * resource root from a setter on the shared bundle, and both must be set before the paths under
 * test are asked for. The preferences file draws on both sides: it lies in the data folder and is
 * named after the bundle's identifier.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "host/data/Bundle.h"
#include "host/data/Paths.h"
#include "host/data/UserDefaults.h"
#include "support/TemporaryFolder.h"

TEST(Paths, FoldersLiveUnderTheOverriddenDataFolderAndAreCreated) {
    fern_test::TemporaryFolder folder;
    ::setenv("FERN_DATA_DIR", (folder.path() + "/data/").c_str(), 1);
    // The variable ends in a slash and the answer does not, which keeps double slashes out of the
    // paths built on it.
    EXPECT_EQ(host::Paths::dataFolder(), folder.path() + "/data");
    EXPECT_EQ(host::Paths::home(), folder.path() + "/data");
    EXPECT_EQ(host::Paths::documents(), folder.path() + "/data/Documents");
    EXPECT_EQ(host::Paths::caches(), folder.path() + "/data/Library/Caches");
    // The test makes neither folder itself; asking for their paths above did.
    EXPECT_TRUE(fern_test::exists(folder.path() + "/data/Documents"));
    EXPECT_TRUE(fern_test::exists(folder.path() + "/data/Library/Caches"));

    host::UserDefaults& standard = host::UserDefaults::standard();
    EXPECT_EQ(standard.filePath(),
              folder.path() + "/data/Library/Preferences/" + host::Bundle::main().identifier() + ".plist");
    // Nothing was stored under this key by the test, and a list of languages must be there all the
    // same.
    ASSERT_TRUE(standard.arrayForKey("AppleLanguages"));
    EXPECT_FALSE(standard.arrayForKey("AppleLanguages")->empty());
}

TEST(Paths, ARelativeDataFolderIsTakenFromTheWorkingDirectory) {
    fern_test::TemporaryFolder folder;
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    char cwd[PATH_MAX];
    // The expected path starts from the directory as the system names it, which differs from the
    // folder's own path when a link leads to it.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ::setenv("FERN_DATA_DIR", "data", 1);
    EXPECT_EQ(host::Paths::caches(), std::string(cwd) + "/data/Library/Caches");
    EXPECT_TRUE(fern_test::exists(folder.path() + "/data/Library/Caches"));
}

TEST(Bundle, ResourcesAndInfoComeFromTheResourceRoot) {
    fern_test::TemporaryFolder folder;
    folder.write("hd/a.png", "x");
    folder.write("fonts/b.fnt", "x");
    folder.write(
        "Info.plist",
        "<plist><dict><key>CFBundleIdentifier</key><string>org.example.game</string></dict></plist>");
    host::Bundle& bundle = host::Bundle::main();
    bundle.setResourcePath(folder.path());

    // The extension may be part of the name or given apart, and the folder may end in a slash or
    // not.
    EXPECT_EQ(bundle.pathForResource("a.png", "", "hd/"), folder.path() + "/hd/a.png");
    EXPECT_EQ(bundle.pathForResource("a", "png", "hd"), folder.path() + "/hd/a.png");
    EXPECT_EQ(bundle.pathForResource("b.fnt", "", "fonts/"), folder.path() + "/fonts/b.fnt");
    EXPECT_EQ(bundle.pathForResource("fonts", "", ""), folder.path() + "/fonts");
    // The file lies in "hd", and subfolders are not searched; no match answers an empty path.
    EXPECT_EQ(bundle.pathForResource("a.png", "", ""), "");
    EXPECT_EQ(bundle.pathForResource("", "", "hd"), "");

    EXPECT_EQ(bundle.identifier(), "org.example.game");
    // The Info.plist above has no version entry, so the bundle has to answer with one of its own.
    EXPECT_FALSE(bundle.shortVersion().empty());
}
