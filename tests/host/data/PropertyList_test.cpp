#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <map>
#include <optional>

#include "host/data/PropertyList.h"
#include "support/TemporaryFolder.h"

using host::PlistValue;
using host::PropertyList;

namespace {

std::optional<PlistValue> parse(const std::string& text) {
    return PropertyList::parse(text.data(), text.size());
}

std::string contentOf(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

const xmlNode* nextElement(const xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

// The keys and strings of a property list's root dictionary as libxml2 reads them: a strict reader, which
// takes only a well-formed document, as other tools that read property lists do.
std::optional<std::map<std::string, std::string>> readStrictly(const std::string& document) {
    xmlDoc* parsed = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!parsed) {
        const xmlError* error = xmlGetLastError();
        ADD_FAILURE() << "not well-formed: " << (error && error->message ? error->message : "?");
        return std::nullopt;
    }
    std::map<std::string, std::string> pairs;
    const xmlNode* dict = nextElement(xmlDocGetRootElement(parsed)->children);
    for (const xmlNode* key = nextElement(dict->children); key; key = nextElement(key->next)) {
        const xmlNode* value = nextElement(key->next);
        pairs[contentOf(key)] = contentOf(value);
        key = value;
    }
    xmlFreeDoc(parsed);
    return pairs;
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

// A message pushed to the game is saved as it came, whatever bytes it holds; the file must still be one
// that every reader takes. What XML cannot hold is written as U+FFFD, once for each ill-formed sequence.
TEST(PropertyList, TextsAreWrittenAsWellFormedUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"snow \xE2\x98\x83, \xE4\xBD\xA0\xE5\xA5\xBD, \xF0\x9F\x98\x80",
         "snow \xE2\x98\x83, \xE4\xBD\xA0\xE5\xA5\xBD, \xF0\x9F\x98\x80"},
        {"tab\t line\n return\r delete\x7F next-line\xC2\x85",
         "tab\t line\n return\r delete\x7F next-line\xC2\x85"},
        {"Sale \xC9t\xE9!", "Sale " + replacement + "t" + replacement + "!"},
        {"cut \xE6\xA8", "cut " + replacement},
        {"\xFF\xFE", replacement + replacement},
        {"overlong \xC0\xAF", "overlong " + replacement + replacement},
        {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
        {"beyond \xF4\x90\x80\x80", "beyond " + replacement + replacement + replacement + replacement},
        {"controls \x01\x0B\x0C\x1B", "controls " + replacement + replacement + replacement + replacement},
        {"non-characters \xEF\xBF\xBE\xEF\xBF\xBF", "non-characters " + replacement + replacement},
        {"\x0C", replacement},
        {"\r\n", "\r\n"},
    };
    PlistValue::Dictionary record;
    PlistValue::Dictionary expected;
    std::map<std::string, std::string> expectedTexts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "text " + std::to_string(i);
        record[key] = PlistValue(cases[i].text);
        expected[key] = PlistValue(cases[i].written);
        expectedTexts[key] = cases[i].written;
        EXPECT_EQ(PropertyList::writableText(cases[i].text), cases[i].written) << i;
    }
    record["key \xE9\x01"] = PlistValue("keys too");
    expected["key " + replacement + replacement] = PlistValue("keys too");
    expectedTexts["key " + replacement + replacement] = "keys too";
    record["date"] = PlistValue(PlistValue::Date{"2024\xFF"});
    expected["date"] = PlistValue(PlistValue::Date{"2024" + replacement});
    expectedTexts["date"] = "2024" + replacement;

    fern_test::TemporaryFolder folder;
    ASSERT_TRUE(PropertyList::writeFile(PlistValue(record), folder.file("record.plist")));
    const std::string written = fern_test::readFile(folder.file("record.plist"));
    EXPECT_EQ(readStrictly(written), expectedTexts);
    EXPECT_EQ(parse(written), PlistValue(expected));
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
