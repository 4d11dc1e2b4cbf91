/*
 * These tests cover the process side of the host: opening links, reading languages and the device
 * from the environment, and running an application delegate until it quits. The Application, the
 * standard UserDefaults and the current Device are shared by the whole process, so a test measures
 * from the state it finds or sets the state it needs. Settings go in through environment
 * variables, which the tests set before the call that reads them. What could harm the test process
 * itself, such as a file-size limit, runs in a child.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/app/Locale.h"
#include "host/app/RunLoop.h"
#include "host/data/UserDefaults.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentVariable.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(OpenURL, AbsoluteURLsAreRecordedNotOpenedOffscreen) {
    host::Application& app = host::Application::shared();
    // The list of opened links belongs to the shared application and may hold links from other
    // tests, so only the entries after this count are compared.
    const std::size_t earlier = app.openedURLs().size();
    EXPECT_TRUE(app.openURL("https://example.org/app?id=1"));
    EXPECT_TRUE(app.openURL("itms-apps://itunes.example/app/id123"));
    // In order: empty, no scheme, a blank inside, a scheme left out, a scheme that starts with a
    // digit, a blank in the host, a line break, an empty scheme, nothing after the scheme, and
    // bytes outside ASCII.
    for (const char* bad : {"", "no scheme", "example.org/page", "1http://x", "http://a b", "http://x\n",
                            ":nothing", "mailto:", "http://\xC3\xA9"}) {
        EXPECT_FALSE(app.openURL(bad)) << bad;
    }
    EXPECT_EQ(
        std::vector<std::string>(app.openedURLs().begin() + earlier, app.openedURLs().end()),
        (std::vector<std::string>{"https://example.org/app?id=1", "itms-apps://itunes.example/app/id123"}));
}

// A refused link is logged the way the request form logs what it sends: no control byte in it can forge
// a line or reach the terminal.
TEST(OpenURL, ARefusedLinkIsLoggedWithItsControlBytesShownAsQuestionMarks) {
    // The newline and the escape byte each turn into one question mark. The "[2J" after the escape
    // is printable and stays.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::Application::shared().openURL("http://a.b/x\nFORGED\x1b[2J"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "host: not a URL to open: \"http://a.b/x?FORGED?[2J\"\n");
}

// The opener gets the link as its one argument, never through a shell, and nothing else of the game: its
// input and output are /dev/null and no descriptor the game holds is open in it. Once it has ended it
// leaves no zombie.
TEST(OpenURL, TheOpenerGetsTheLinkAsItsOneArgumentAndNothingElseOfTheGame) {
    fern_test::TemporaryFolder folder;
    const std::string report = folder.file("report");
    // The script writes its process id, the number of arguments, the first argument and its open
    // descriptors. It writes to a .part file and renames that at the end, so a report that exists
    // is a complete one.
    const std::string opener = folder.write(
        "opener", "#!/bin/sh\n{ echo \"$$\"; echo \"$#\"; printf '%s\\n' \"$1\"; ls -l /proc/self/fd/; } >'" +
                      report + ".part'\nmv '" + report + ".part' '" + report + "'\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    // Held open by the game, without close-on-exec.
    const int held = open(folder.write("held-by-the-game", "").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    fern_test::ScopedEnvironmentVariable openerVariable("FERN_URL_OPENER", opener);
    // What a shell would run.
    const std::string url = "https://example.org/a?b=1&c=$(touch$IFS" + folder.file("pwned") + ");d='e'";

    const bool opened = host::Application::shared().openURL(url);
    // Closed only after openURL has returned, so the descriptor was open in the game when the
    // opener was started.
    close(held);
    ASSERT_TRUE(opened);
    // The opener runs on its own, so the test looks for the report every 10 ms and gives up after
    // about 5 s.
    for (int i = 0; i < 500 && !fern_test::exists(report); ++i) usleep(10000);
    std::istringstream lines(fern_test::readFile(report));
    std::string pid, count, argument;
    std::getline(lines, pid);
    std::getline(lines, count);
    std::getline(lines, argument);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string descriptors((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(std::filesystem::exists(folder.file("pwned")));
    // (Its output is the report here.)
    for (const char* standard : {" 0 -> /dev/null", " 2 -> /dev/null"})
        EXPECT_NE(descriptors.find(standard), std::string::npos) << descriptors;
    EXPECT_EQ(descriptors.find("held-by-the-game"), std::string::npos) << descriptors;

    // A zombie would keep its entry in /proc; the run loop's passes reap it.
    ASSERT_FALSE(pid.empty());
    const std::string entry = "/proc/" + pid;
    for (int i = 0; i < 500 && std::filesystem::exists(entry); ++i) {
        usleep(10000);
        host::RunLoop::main().step();
    }
    EXPECT_FALSE(std::filesystem::exists(entry)) << "the opener was never reaped";
}

TEST(OpenURL, AnOpenerThatCannotStartOpensNothing) {
    fern_test::ScopedEnvironmentVariable openerVariable("FERN_URL_OPENER", "/nonexistent/opener");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::Application::shared().openURL("https://example.org/"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open \"https://example.org/\""),
              std::string::npos);
}

// Clears the language variables for as long as it lives and puts them back afterwards, so the
// machine's own locale does not reach the tests.
class Environment {
public:
    Environment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, after which the pointer from getenv may no
            // longer be valid. The flag beside it keeps a variable that was set but empty apart
            // from one that was not set.
            _saved.push_back(value ? value : "");
            _had.push_back(value != nullptr);
            unsetenv(name);
        }
    }
    ~Environment() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (_had[i]) {
                setenv(kNames[i], _saved[i].c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

private:
    std::vector<std::string> _saved;
    std::vector<bool> _had;
};

TEST(Locale, PreferredLanguagesComeFromTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* language;
        std::vector<std::string> expected;
    };
    // LC_ALL wins over LANG, and a LANGUAGE list wins over the locale's own language, so
    // "fr_CA:sv" hides the German LANG. C and POSIX give English. A list of "::" has only empty
    // entries, so zh_CN from LANG counts. Encoding and modifier are dropped, and the underscore
    // becomes a hyphen.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {"en"}},
        {nullptr, "pt_BR.UTF-8", nullptr, {"pt-BR"}},
        {nullptr, "de_DE.UTF-8@euro", "fr_CA:sv", {"fr-CA", "sv"}},
        {"ja_JP.UTF-8", "de_DE.UTF-8", nullptr, {"ja-JP"}},
        {nullptr, "C.UTF-8", "fr", {"en"}},  // the LANGUAGE list counts only under a real locale
        {"POSIX", nullptr, nullptr, {"en"}},
        {nullptr, "zh_CN", "::", {"zh-CN"}},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so the variables of one case are gone before the next.
        Environment environment;
        if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
        if (c.lang) setenv("LANG", c.lang, 1);
        if (c.language) setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(host::preferredLanguages(), c.expected)
            << (c.lang ? c.lang : "") << " " << (c.lcAll ? c.lcAll : "");
    }
}

TEST(Locale, UserDefaultsAnswerThePreferredLanguagesUntilTheAppStoresItsOwn) {
    Environment environment;
    fern_test::TemporaryFolder folder;
    setenv("FERN_DATA_DIR", folder.path().c_str(), 1);
    setenv("LANG", "pt_BR.UTF-8", 1);
    setenv("LANGUAGE", "pt_BR:fr", 1);
    host::UserDefaults& defaults = host::UserDefaults::standard();
    const auto languages = defaults.arrayForKey("AppleLanguages");
    ASSERT_TRUE(languages);
    ASSERT_EQ(languages->size(), 2u);
    EXPECT_EQ((*languages)[0].string(), "pt-BR");
    EXPECT_EQ((*languages)[1].string(), "fr");

    // From here on the stored list answers instead of the environment, although LANG and LANGUAGE
    // are still set.
    defaults.setObject("AppleLanguages", host::PlistValue::Array{"ko"});
    EXPECT_EQ(defaults.arrayForKey("AppleLanguages")->front().string(), "ko");
    unsetenv("FERN_DATA_DIR");
}

TEST(Locale, LanguageCodeIsTheFirstComponent) {
    EXPECT_EQ(host::localeLanguageCode("pt-BR"), "pt");
    // An underscore ends the first component just as a hyphen does.
    EXPECT_EQ(host::localeLanguageCode("zh_Hans_CN"), "zh");
    EXPECT_EQ(host::localeLanguageCode("EN"), "en");
    EXPECT_EQ(host::localeLanguageCode("sv"), "sv");
    EXPECT_EQ(host::localeLanguageCode(""), "");
}

TEST(Device, DefaultIsAPhoneOf320x568PointsAtScale2) {
    unsetenv("FERN_DEVICE");
    const host::DeviceProfile& device = host::Device::current();
    EXPECT_EQ(device.name, "iphone5");
    EXPECT_EQ(device.screenPoints, (host::Size{320, 568}));
    EXPECT_EQ(device.scale, 2);
    EXPECT_EQ(device.idiom, host::Idiom::Phone);
}

TEST(Device, EnvironmentSelectsTheProfileAndUnknownNamesChangeNothing) {
    setenv("FERN_DEVICE", "ipad", 1);
    EXPECT_EQ(host::Device::current().idiom, host::Idiom::Pad);
    EXPECT_EQ(host::Device::current().screenPoints, (host::Size{768, 1024}));
    EXPECT_FALSE(host::Device::select("nokia"));
    EXPECT_EQ(host::Device::current().name, "ipad");
    // FERN_DEVICE still says ipad here, so an explicit choice wins over the environment.
    EXPECT_TRUE(host::Device::select("iphone4"));
    EXPECT_EQ(host::Device::current().screenPoints, (host::Size{320, 480}));
    unsetenv("FERN_DEVICE");
}

// Queues its events during launch, so that they wait in order when the run loop starts to read
// them. The quit event comes last and ends the run.
class AppDelegate : public host::ApplicationDelegate {
public:
    void didFinishLaunching(host::Application&) override {
        events.push_back("launched");
        // Two background events in a row must reach the delegate as one call: the expected list
        // has "background" once, then "foreground".
        for (Uint32 type :
             {SDL_APP_DIDENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND}) {
            SDL_Event event{};
            event.type = type;
            SDL_PushEvent(&event);
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    void didEnterBackground(host::Application&) override { events.push_back("background"); }
    void willEnterForeground(host::Application&) override { events.push_back("foreground"); }
    std::vector<std::string> events;
};

TEST(Application, RunLaunchesTheDelegateAndReturnsOnQuit) {
    char program[] = "game";
    char flag[] = "--device=iphone6";
    char* argv[] = {program, flag, nullptr};
    AppDelegate delegate;
    EXPECT_EQ(host::Application::shared().run(2, argv, delegate), 0);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"launched", "background", "foreground"}));
    EXPECT_EQ(host::Device::current().name, "iphone6");
}

// Launches, saves a store larger than the file-size limit allows, and quits.
class OversizedSaveDelegate : public host::ApplicationDelegate {
public:
    explicit OversizedSaveDelegate(std::string path) : _path(std::move(path)) {}
    void didFinishLaunching(host::Application&) override {
        host::UserDefaults defaults(_path);
        defaults.setObject("payload", host::PlistValue(std::string(64 * 1024, 'p')));
        saved = defaults.synchronize();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    // Starts as true so that a run in which the launch method was never called ends with 12 and
    // not with success.
    bool saved = true;

private:
    std::string _path;
};

TEST(Application, AWritePastTheFileSizeLimitFailsWithALogLineInsteadOfEndingTheProcess) {
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    testing::internal::CaptureStderr();
    // The limit stays in the child, since a lowered hard limit cannot be raised again without
    // privileges. Each failure has its own exit value: 10 for the limit, 11 for the run, 12 for a
    // save that claims success.
    const int status = fern_test::runInChild([&path] {
        // The payload of 64 KiB is four times this limit. By default the system answers such a
        // write with a signal that ends the process; the save has to come back as a plain failure
        // instead.
        const rlimit limit{16 * 1024, 16 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        char program[] = "game";
        char* argv[] = {program, nullptr};
        OversizedSaveDelegate delegate(path);
        if (host::Application::shared().run(1, argv, delegate) != 0) return 11;
        return delegate.saved ? 12 : 0;
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << "-1: the child was ended by a signal";
    EXPECT_NE(log.find("cannot write " + path + ": File too large"), std::string::npos) << log;
    // Neither the store nor a partly written file may be left behind by the failed save.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
