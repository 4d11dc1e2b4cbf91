/*
 * Calls the string, user-defaults, random-number and MAC address helpers and compares their
 * answers with literal values. Tests that swap the primary network interface or write user
 * defaults run on PromoFixture, while the others call their helper directly. The test of the
 * printed error texts runs its lookups in a child process, because it redirects standard output
 * and then ends the process without flushing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "PromoFixture.h"
#include "promo/GameCode.h"
#include "shell/ios/NSStringWNAddition.h"
#include "shell/ios/NSUserDefaultsWNAddition.h"
#include "shell/ios/WNMathUtil.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

// Escaping works on the UTF-8 bytes, not on characters: ü is the two bytes C3 BC and becomes
// %C3%BC. A space becomes %20, not a plus sign, and a slash is escaped as well.
TEST(NSStringWNAddition, EncodeNetDataEscapesEverythingButUnreservedCharacters) {
    EXPECT_EQ(NSStringWNAddition::encodeNetData("a b/ü"), "a%20b%2F%C3%BC");
    EXPECT_EQ(NSStringWNAddition::encodeNetData("Az09-._~"), "Az09-._~");
    EXPECT_EQ(NSStringWNAddition::encodeNetData("!*'();:@&=+$,/?%#[]"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    EXPECT_FALSE(NSStringWNAddition::decodeNetData("a%20b"));
}

TEST(NSStringWNAddition, JsonTextIsCompact) {
    // The inner list stays an array because its elements are not pairs starting with a string.
    // Keys are stored in sorted order, so "list" is written before "n" although it is given after
    // it.
    const nlohmann::json object{{"app_bundle_id", "org.example"}, {"n", 1}, {"list", {1, "x"}}};
    EXPECT_EQ(NSStringWNAddition::stringFromJasonDict(object),
              R"({"app_bundle_id":"org.example","list":[1,"x"],"n":1})");
}

// With a leading 2, each character is followed by two digits, so "2ab" grows to 9 characters and
// its own stand at 0, 3 and 6. The values of the digits between are left open; only their being
// digits is checked.
TEST(NSStringWNAddition, TheDigitScrambleInterleavesAndComesBack) {
    const std::string encoded = NSStringWNAddition::SDKEncodeString("2ab");
    ASSERT_EQ(encoded.size(), 9u);
    EXPECT_EQ(std::string() + encoded[0] + encoded[3] + encoded[6], "2ab");
    for (size_t i : {1, 2, 4, 5, 7, 8}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(encoded[i])));
    EXPECT_EQ(NSStringWNAddition::SDKDecodeString(encoded), "2ab");
    // With a leading 0 no digits are added and the text comes back as it is.
    EXPECT_EQ(NSStringWNAddition::SDKEncodeString("0xyz"), "0xyz");
    // Characters of several UTF-8 bytes must survive the round trip whole.
    EXPECT_EQ(NSStringWNAddition::SDKDecodeString(NSStringWNAddition::SDKEncodeString("3号ü")), "3号ü");
    EXPECT_EQ(NSStringWNAddition::SDKEncodeString(""), "");
    EXPECT_EQ(NSStringWNAddition::SDKDecodeString(""), "");
}

// The address comes first as a plain string, then each pair as its own array. Values stay text,
// "1" and not 1, and a URL without a query gives the address alone.
TEST(NSStringWNAddition, UrlsSplitIntoAddressAndPairs) {
    EXPECT_EQ(NSStringWNAddition::parseUrlAndPar("a?x=1&y=2"),
              nlohmann::json::parse(R"(["a",["x","1"],["y","2"]])"));
    EXPECT_EQ(NSStringWNAddition::parseUrlAndPar("plain"), nlohmann::json::parse(R"(["plain"])"));
}

TEST(NSStringWNAddition, TheTimeTokenIsNowInMilliseconds) {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // Seconds and microseconds are joined as milliseconds: 5 s and 250000 µs give 5250. The
    // tolerance of one second below covers the time between the two clock readings.
    const long long expected = static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
    EXPECT_NEAR(std::stoll(NSStringWNAddition::timeToken()), expected, 1000);
}

TEST_F(PromoFixture, TheMacAddressIsThePrimaryInterfacesInUpperCase) {
    EXPECT_EQ(NSStringWNAddition::macAddress(), std::string(kMacText));
    // An interface the system does not know makes the lookup fail, which is answered with no
    // value, not with an empty text.
    host::NetworkInterfaces::setPrimaryInterfaceName(std::string("no-such-interface"));
    EXPECT_FALSE(NSStringWNAddition::macAddress());
}

// Each failed lookup prints its text as it happens: written straight to the file that standard output
// is, before the process ends without flushing anything. The utility category's texts end in the two
// characters "/n" and no line break; the install ping's (as the promotion client's) are lines.
TEST_F(PromoFixture, EachFailedMacAddressLookupPrintsItsTextAtOnce) {
    host::NetworkInterfaces::setPrimaryInterfaceName(std::string("no-such-interface"));
    struct Lookup {
        const char* name;
        std::function<bool()> found;
        std::string printed;
    };
    const Lookup lookups[] = {
        {"NSStringWNAddition", [] { return NSStringWNAddition::macAddress().has_value(); },
         "Error: if_nametoindex error/n"},
        {"GameCode", [] { return GameCode::macString().has_value(); }, "Error: if_nametoindex error\n"},
    };
    fern_test::TemporaryFolder folder;
    for (const Lookup& lookup : lookups) {
        const std::string output = folder.file(std::string(lookup.name) + ".txt");
        // The child's exit code tells the cases apart: 0 when both lookups fail as wanted, 1 when
        // one finds an address, 2 when the output file could not be put in place of standard
        // output.
        const int status = fern_test::runInChild([&] {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) return 2;
            // A pipe or a file buffers standard output fully, as it is when the game's output is kept.
            std::setvbuf(stdout, nullptr, _IOFBF, 4096);
            // The second call runs only because the first one fails, so a wanted run prints the
            // text twice and the file must hold it two times over.
            const bool found = lookup.found() || lookup.found();
            ::_exit(found ? 1 : 0);
            return 3;
        });
        EXPECT_EQ(status, 0) << lookup.name;
        EXPECT_EQ(fern_test::readFile(output), lookup.printed + lookup.printed) << lookup.name;
    }
}

TEST_F(PromoFixture, TypedReadsAnswerTheDefaultOnlyForMissingKeys) {
    host::UserDefaults& defaults = host::UserDefaults::standard();
    defaults.setBool("flag", false);
    // Makes sure the key is missing even if something stored it earlier.
    defaults.removeObject("absent");
    defaults.setObject("number", "12");
    defaults.setInteger("count", 7);
    // A stored false is a value, so the default true must not replace it. Reads also convert
    // between types: the text "12" is read as 12 and the integer 7 as "7".
    EXPECT_FALSE(NSUserDefaultsWNAddition::boolForKey("flag", true));
    EXPECT_TRUE(NSUserDefaultsWNAddition::boolForKey("absent", true));
    EXPECT_EQ(NSUserDefaultsWNAddition::integerForKey("number", 5), 12);
    EXPECT_EQ(NSUserDefaultsWNAddition::integerForKey("absent", 5), 5);
    EXPECT_EQ(NSUserDefaultsWNAddition::stringForKey("count", "d"), "7");
    EXPECT_EQ(NSUserDefaultsWNAddition::stringForKey("absent", "d"), "d");
}

TEST(WNMathUtil, RandomRangesAndWeightedChoice) {
    for (int i = 0; i < 1000; ++i) {
        // The upper bound is left out: -3 to 4 gives -3 up to 3.
        const int32_t value = WNMathUtil::randomIntRange(-3, 4);
        EXPECT_GE(value, -3);
        EXPECT_LE(value, 3);
        const float real = WNMathUtil::randomFloatRange(0.5f, 1.5f);
        EXPECT_GE(real, 0.5f);
        EXPECT_LT(real, 1.5f);
    }
    // An empty or reversed range answers its first bound.
    EXPECT_EQ(WNMathUtil::randomIntRange(5, 5), 5);
    EXPECT_EQ(WNMathUtil::randomIntRange(5, 2), 5);
    // The answer is an index into the weights. Index 1 has weight 0 and must not come up in any of
    // the draws.
    for (int i = 0; i < 10000; ++i) EXPECT_NE(WNMathUtil::randomChoice({1, 0, 1}), 1);
    // Weights that add up to nothing leave no range to draw from; that must not end the process.
    EXPECT_EQ(WNMathUtil::randomChoice({0, 0, 0}), 0);
    // With no weights there is no index to answer, hence -1.
    EXPECT_EQ(WNMathUtil::randomChoice({}), -1);
    EXPECT_EQ(WNMathUtil::randomChoice({0, 0, 2}), 2);
}
