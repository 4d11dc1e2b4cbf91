/*
 * Checks how the application object reports language, device type and opened URLs, by setting the
 * state it reads and then asking it. Preferred languages go into the shared user defaults, the
 * device comes from host::Device, and opened URLs are read back from the shared host application.
 * That state belongs to the process rather than to the fixture, so the tests set what they depend
 * on first.
 */
#include "platform/ios/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/DirectorFixtures.h"
#include "support/TemporaryFolder.h"
#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/data/UserDefaults.h"

namespace {

using fern::Application;
using fern::ApplicationProtocol;
using fern::LanguageType;

class ApplicationTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so the folder already exists here. The final 1 replaces
    // a value left in the environment.
    void SetUp() override { setenv("FERN_DATA_DIR", data.path().c_str(), 1); }

    static void preferLanguages(host::PlistValue::Array languages) {
        host::UserDefaults::standard().setObject("AppleLanguages", std::move(languages));
    }

    fern_test::TemporaryFolder data;
    fern_test::TestApplication application;
};

TEST_F(ApplicationTest, RegistersItselfAsTheSingleton) {
    EXPECT_EQ(Application::getInstance(), &application);
}

TEST_F(ApplicationTest, LanguageComesFromTheFirstPreferredLanguage) {
    struct Case {
        const char* preferred;
        const char* code;
        LanguageType language;
    };
    // The code is cut to two letters before it is matched, so "fil-PH" gives "fi". A code without
    // a language of its own here, such as "sv", counts as English.
    const Case cases[] = {
        {"pt-BR", "pt", LanguageType::PORTUGUESE},
        {"sv", "sv", LanguageType::ENGLISH},
        {"zh-Hans-CN", "zh", LanguageType::CHINESE},
        {"nb_NO", "nb", LanguageType::NORWEGIAN},
        {"bg", "bg", LanguageType::BULGARIAN},
        {"fil-PH", "fi", LanguageType::ENGLISH},
        {"", "", LanguageType::ENGLISH},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.preferred);
        // The second entry must not matter: even an empty first entry gives English, not German.
        preferLanguages({row.preferred, "de"});
        EXPECT_STREQ(application.getCurrentLanguageCode(), row.code);
        EXPECT_EQ(application.getCurrentLanguage(), row.language);
    }
}

TEST_F(ApplicationTest, LanguageCodeBufferIsSharedBetweenCalls) {
    preferLanguages({"fr-CA"});
    const char* first = application.getCurrentLanguageCode();
    preferLanguages({"ja"});
    const char* second = application.getCurrentLanguageCode();
    // Both calls return the same buffer, so a caller that needs the earlier code must copy it
    // before asking again.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "ja");
}

TEST_F(ApplicationTest, LanguageFallsBackToTheEnvironmentWithoutAPreferredList) {
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    host::UserDefaults::standard().setObject("AppleLanguages", host::PlistValue::Array{});
    EXPECT_EQ(application.getCurrentLanguage(), LanguageType::ITALIAN);
    // A plain string is not a list, so "ru" is passed over just like the empty array.
    host::UserDefaults::standard().setObject("AppleLanguages", "ru");
    EXPECT_EQ(application.getCurrentLanguage(), LanguageType::ITALIAN);
}

TEST_F(ApplicationTest, TargetPlatformFollowsTheDeviceIdiom) {
    ASSERT_TRUE(host::Device::select("iphone5"));
    EXPECT_EQ(application.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPHONE);
    ASSERT_TRUE(host::Device::select("ipad"));
    EXPECT_EQ(application.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPAD);
}

TEST_F(ApplicationTest, OpenURLHandsTheURLToThePlatform) {
    const std::vector<std::string>& opened = host::Application::shared().openedURLs();
    // The list is shared and may already hold entries, so only those added after this count are
    // compared.
    const std::size_t earlier = opened.size();
    EXPECT_TRUE(application.openURL("https://example.com/app?id=1"));
    EXPECT_FALSE(application.openURL("not a url; rm -rf /"));
    EXPECT_EQ(std::vector<std::string>(opened.begin() + earlier, opened.end()),
              std::vector<std::string>{"https://example.com/app?id=1"});
}

}  // namespace
