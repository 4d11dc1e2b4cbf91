#include <gtest/gtest.h>

#include <cstring>

#include "host/data/PropertyList.h"
#include "support/TemporaryFolder.h"

using host::PlistValue;
using host::PropertyList;

namespace {

std::optional<PlistValue> parse(const std::string& text) {
    return PropertyList::parse(text.data(), text.size());
}

}  // namespace

TEST(PropertyList, EveryKindRoundTrips) {
    PlistValue::Dictionary nested{{"inner", PlistValue(PlistValue::Array{PlistValue(1), PlistValue("two")})}};
    PlistValue root(PlistValue::Dictionary{
        {"bool", PlistValue(true)},
        {"false", PlistValue(false)},
        {"int", PlistValue(-42LL)},
        {"big", PlistValue(9007199254740993LL)},
        {"double", PlistValue(0.1)},
        {"text", PlistValue("a <b> & \"c\" \xE4\xBD\xA0\xE5\xA5\xBD  two  blanks\n")},
        {"empty", PlistValue("")},
        {"bytes", PlistValue(PlistValue::Bytes{0, 1, 2, 250, 255})},
        {"date", PlistValue(PlistValue::Date{"2024-01-02T03:04:05Z"})},
        {"dict", PlistValue(nested)},
        {"emptyArray", PlistValue(PlistValue::Array{})},
    });
    std::optional<PlistValue> read = parse(PropertyList::serialize(root));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, root);
}

TEST(PropertyList, FloatsAreWrittenAsRealsAndReadBackAsDoubles) {
    std::optional<PlistValue> read = parse(PropertyList::serialize(PlistValue(2.5f)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type(), PlistValue::Type::Double);
    EXPECT_EQ(read->doubleValue(), 2.5);
}

TEST(PropertyList, ReadsTheFormatOtherToolsWrite) {
    std::optional<PlistValue> read = parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>n</key>
	<integer> 5 </integer>
	<key>d</key>
	<data>
	AAEC
	/w==
	</data>
	<key>r</key><real>1e3</real>
</dict>
</plist>)");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dictionary().at("n"), PlistValue(5));
    EXPECT_EQ(read->dictionary().at("d"), PlistValue(PlistValue::Bytes{0, 1, 2, 255}));
    EXPECT_EQ(read->dictionary().at("r"), PlistValue(1000.0));
}

TEST(PropertyList, MalformedInputIsRejectedWithAReason) {
    const char* inputs[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key>",
        "<plist></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string>b</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><real>abc</real></plist>",
        "<plist><data>@@@@</data></plist>",
        "<plist><data>A</data></plist>",
        "<plist><array><banana/></array></plist>",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        std::string error;
        EXPECT_FALSE(PropertyList::parse(input, std::strlen(input), &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(PropertyList, DeeplyNestedInputFailsWithoutExhaustingTheStack) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    EXPECT_FALSE(parse("<plist>" + deep + "</plist>"));
}

TEST(PropertyList, FilesAreReplacedWholeAndCorruptFilesAreLogged) {
    fern_test::TemporaryFolder folder;
    std::string path = folder.file("a.plist");
    EXPECT_FALSE(PropertyList::readFile(path));
    ASSERT_TRUE(PropertyList::writeFile(PlistValue(PlistValue::Array{PlistValue(1)}), path));
    EXPECT_EQ(*PropertyList::readFile(path), PlistValue(PlistValue::Array{PlistValue(1)}));

    EXPECT_FALSE(PropertyList::writeFile(PlistValue(1), folder.file("missing/a.plist")));

    folder.write("bad.plist", "<plist><dict><key>x</key>");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PropertyList::readFile(folder.file("bad.plist")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.plist"), std::string::npos);
}
