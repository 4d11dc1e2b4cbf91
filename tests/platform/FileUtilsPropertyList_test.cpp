/*
 * Checks reading and writing property lists through FileUtils, by turning files into Value maps
 * and vectors and back. Each test works in a temporary folder that also serves as the bundle's
 * resource path, so bare file names and full paths can reach the same files. Value kinds without a
 * counterpart on the other side are left out, and reads that fail give empty results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "host/data/Bundle.h"
#include "platform/FileUtils.h"
#include "support/TemporaryFolder.h"

using fern::FileUtils;
using fern::Value;
using fern::ValueMap;
using fern::ValueVector;

namespace {

class PropertyListFiles : public testing::Test {
protected:
    void SetUp() override {
        // Lets bare names such as "mixed.plist" resolve inside the temporary folder.
        host::Bundle::main().setResourcePath(folder.path());
        fileUtils = FileUtils::getInstance();
    }
    // The next test has a different folder, so it starts with a new instance rather than one that
    // has worked with this folder.
    void TearDown() override { FileUtils::destroyInstance(); }

    fern_test::TemporaryFolder folder;
    FileUtils* fileUtils = nullptr;
};

// Eight keys at the top level, two of which, "blob" and "when", hold kinds that Value cannot take.
// The same two kinds also appear inside the array, between elements that must survive.
const char kMixed[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>n</key><integer>5</integer>
    <key>r</key><real>2.5</real>
    <key>b</key><true/>
    <key>s</key><string>x</string>
    <key>m</key><dict><key>k</key><false/></dict>
    <key>v</key><array><integer>1</integer><data>AAE=</data><date>2020-01-01T00:00:00Z</date><string>y</string></array>
    <key>blob</key><data>AAE=</data>
    <key>when</key><date>2020-01-01T00:00:00Z</date>
</dict>
</plist>)";

}  // namespace

TEST_F(PropertyListFiles, ObjectsMapOntoValueKinds) {
    folder.write("mixed.plist", kMixed);
    ValueMap map = fileUtils->getValueMapFromFile("mixed.plist");
    ASSERT_EQ(map.size(), 6u);  // the data and date entries make no keys
    EXPECT_EQ(map["n"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(map["n"].asInt(), 5);
    EXPECT_EQ(map["r"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(map["r"].asDouble(), 2.5);
    EXPECT_EQ(map["b"].getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(map["b"].asBool());
    EXPECT_EQ(map["s"].getType(), Value::Type::STRING);
    EXPECT_EQ(map["s"].asString(), "x");
    ASSERT_EQ(map["m"].getType(), Value::Type::MAP);
    EXPECT_EQ(map["m"].asValueMap().at("k").getType(), Value::Type::BOOLEAN);
    ASSERT_EQ(map["v"].getType(), Value::Type::VECTOR);
    const ValueVector& vector = map["v"].asValueVector();
    ASSERT_EQ(vector.size(), 2u);  // and no elements
    EXPECT_EQ(vector[0].asInt(), 1);
    EXPECT_EQ(vector[1].asString(), "y");

    // The same bytes are parsed from memory, which must drop the same two entries as reading from
    // the file does.
    std::string bytes = fern_test::readFile(folder.file("mixed.plist"));
    EXPECT_EQ(fileUtils->getValueMapFromData(bytes.data(), static_cast<int>(bytes.size())).size(), 6u);
}

TEST_F(PropertyListFiles, WrittenMapsReadBack) {
    ValueMap inner{{"deep", Value("text")}};
    // A float comes back as a double, so 0.5 is used, which both types hold exactly. The double
    // 0.1 must be written with enough digits to read back equal.
    ValueMap map{
        {"int", Value(-3)},
        {"float", Value(0.5f)},
        {"double", Value(0.1)},
        {"bool", Value(false)},
        {"string", Value("a<&>b")},
        {"map", Value(inner)},
        {"vector", Value(ValueVector{Value(1), Value("two"), Value(static_cast<unsigned char>(7))})},
        {"byte", Value(static_cast<unsigned char>(7))},
        {"none", Value()},
    };
    std::string path = folder.file("out.plist");
    ASSERT_TRUE(fileUtils->writeToFile(map, path));
    ValueMap read = fileUtils->getValueMapFromFile(path);
    // Bytes and empty values are left out without making the write fail. Inside a vector that
    // shortens the list: three elements are written and two come back.
    EXPECT_EQ(read.count("byte"), 0u);
    EXPECT_EQ(read.count("none"), 0u);
    EXPECT_EQ(read["int"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(read["int"].asInt(), -3);
    EXPECT_EQ(read["float"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(read["float"].asDouble(), 0.5);
    EXPECT_EQ(read["double"].asDouble(), 0.1);
    EXPECT_EQ(read["bool"].getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(read["bool"].asBool());
    EXPECT_EQ(read["string"].asString(), "a<&>b");
    EXPECT_EQ(read["map"].asValueMap().at("deep").asString(), "text");
    ASSERT_EQ(read["vector"].asValueVector().size(), 2u);
    EXPECT_EQ(read["vector"].asValueVector()[1].asString(), "two");

    std::string vectorPath = folder.file("list.plist");
    ASSERT_TRUE(fileUtils->writeValueVectorToFile(ValueVector{Value(1.5), Value(true)}, vectorPath));
    ValueVector vector = fileUtils->getValueVectorFromFile(vectorPath);
    ASSERT_EQ(vector.size(), 2u);
    EXPECT_EQ(vector[0].asDouble(), 1.5);
    // The kind of the root has to match the call. Asking for a map from a list, or a vector from a
    // map, gives an empty result.
    EXPECT_TRUE(fileUtils->getValueMapFromFile(vectorPath).empty());
    EXPECT_TRUE(fileUtils->getValueVectorFromFile(path).empty());
}

// Keys that differ only in what the file cannot hold are written alike: one key in the file. Writing them
// logs nothing.
TEST_F(PropertyListFiles, KeysWrittenAlikeAreOneKeyAndNothingIsLogged) {
    // Bytes C3 and C4 each open a two-byte UTF-8 sequence that never continues, so neither key can
    // be stored as it is.
    const ValueMap map{{"a \xC3", Value(1)}, {"a \xC4", Value(2)}, {"b", Value(3)}};
    const std::string path = folder.file("alike.plist");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fileUtils->writeToFile(map, path));
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors, "");
    EXPECT_EQ(output, "");
    const ValueMap read = fileUtils->getValueMapFromFile(path);
    // Both broken bytes are written as U+FFFD, which is EF BF BD in UTF-8. The first two keys
    // therefore merge, and with "b" that leaves two.
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read.count("a \xEF\xBF\xBD"), 1u);
}

TEST_F(PropertyListFiles, FailuresGiveEmptyResults) {
    // Writing does not create the folder in the path, so both calls report failure.
    EXPECT_FALSE(fileUtils->writeValueMapToFile({{"a", Value(1)}}, folder.file("missing/out.plist")));
    EXPECT_FALSE(fileUtils->writeValueVectorToFile({Value(1)}, folder.file("missing/out.plist")));
    EXPECT_TRUE(fileUtils->getValueMapFromFile("nothing.plist").empty());

    // Well-formed data with an array at its root, so the empty map comes from the mismatch and not
    // from a parse error.
    const std::string arrayRoot = "<plist><array><integer>1</integer></array></plist>";
    EXPECT_TRUE(fileUtils->getValueMapFromData(arrayRoot.data(), static_cast<int>(arrayRoot.size())).empty());

    // The closing tags are missing. The complete entry for "a" must not be returned as a partial
    // result.
    const std::string corrupt = "<plist><dict><key>a</key><integer>1</integer>";
    folder.write("corrupt.plist", corrupt);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fileUtils->getValueMapFromData(corrupt.data(), static_cast<int>(corrupt.size())).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "unparsable data is not logged";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The platform's file reader names the damaged file.
    testing::internal::CaptureStderr();
    // Unlike parsing from memory, reading through a file does write to stderr, and the message has
    // to contain the file's name.
    EXPECT_TRUE(fileUtils->getValueMapFromFile("corrupt.plist").empty());
    EXPECT_TRUE(fileUtils->getValueVectorFromFile("corrupt.plist").empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("corrupt.plist"), std::string::npos);
}

// Other writers store integers up to 2^64 - 1 (Python's plistlib among them). Such a file reads whole,
// and every integer from -2^63 to 2^64 - 1 becomes the int of its low 32 bits.
TEST_F(PropertyListFiles, IntegersOfOtherWritersAreReadAndTruncatedTo32Bits) {
    // plistlib.dumps({"big": 18446744073709551615, "ok": 1})
    folder.write(
        "python.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>big</key>\n\t<integer>18446744073709551615</integer>\n\t<key>ok</key>\n"
        "\t<integer>1</integer>\n</dict>\n</plist>\n");
    ValueMap map = fileUtils->getValueMapFromFile("python.plist");
    // The oversized number must cost neither its own key nor the one after it.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map["ok"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(map["ok"].asInt(), 1);
    EXPECT_EQ(map["big"].getType(), Value::Type::INTEGER);
    // 2^64 - 1 has all its low 32 bits set, which is -1 as a signed int.
    EXPECT_EQ(map["big"].asInt(), -1);

    // Each value is the low half of the number read as signed. 4294967301 is 2^32 + 5 and gives 5,
    // 9223372036854775815 is 2^63 + 7 and gives 7, and 2147483648 is 2^31, which leaves only the
    // sign bit and gives INT32_MIN. Clamping to the int range would fail these rows.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"18446744073709551615", -1}, {"9223372036854775808", 0},
        {"9223372036854775815", 7},   {"4294967301", 5},
        {"4294967295", -1},           {"2147483648", INT32_MIN},
        {"-9223372036854775808", 0},  {"-4294967297", -1},
    };
    // The file is built from the table in order, so element i belongs to row i.
    std::string list = "<plist><array>";
    for (const auto& c : cases) list += std::string("<integer>") + c.text + "</integer>";
    folder.write("list.plist", list + "</array></plist>");
    const ValueVector vector = fileUtils->getValueVectorFromFile("list.plist");
    // Stops the test on a wrong count, since the loop below uses the vector's size to index the
    // table.
    ASSERT_EQ(vector.size(), std::size(cases));
    for (size_t i = 0; i < vector.size(); ++i) EXPECT_EQ(vector[i].asInt(), cases[i].value) << cases[i].text;
}
