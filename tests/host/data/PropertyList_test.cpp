/*
 * Checks the reading and writing of XML property lists from both sides. Values are serialized and
 * parsed back, texts in other writers' layouts are parsed, and libxml2 serves as a second, strict
 * reader whose answers ours must match. Much of it concerns text: broken UTF-8 becomes U+FFFD both
 * when read and when written, so a list that was read and saved once stays the same afterwards.
 * The rest covers the integer range, blanks, encodings, malformed input and keys that become equal
 * once written.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "host/data/PropertyList.h"
#include "support/TemporaryFolder.h"

using host::PlistValue;
using host::PropertyList;

namespace {

// Drops the reason for a failure; tests that look at the reason call PropertyList::parse
// themselves.
std::optional<PlistValue> parse(const std::string& text) {
    return PropertyList::parse(text.data(), text.size());
}

// libxml2 hands out a new buffer that the caller must free, so the text is copied first. It joins
// plain text, character data and resolved references and leaves comments out, which is what the
// tests on comments and CDATA compare against.
std::string contentOf(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Starts at the node itself, so callers pass the next sibling to move on. Blanks and comments
// between elements are nodes too and are passed over; null comes back at the end of the list.
const xmlNode* nextElement(const xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

// The keys and strings of a property list's root dictionary as libxml2 reads them: a strict reader, which
// takes only a well-formed document, as other tools that read property lists do.
std::optional<std::map<std::string, std::string>> readStrictly(const std::string& document) {
    // XML_PARSE_NONET keeps the parser off the network, and the other two options stop it printing
    // errors, which are reported through the test failure below instead.
    xmlDoc* parsed = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!parsed) {
        const xmlError* error = xmlGetLastError();
        ADD_FAILURE() << "not well-formed: " << (error && error->message ? error->message : "?");
        return std::nullopt;
    }
    std::map<std::string, std::string> pairs;
    // Takes for granted that the first element inside the root is the dictionary, with a value
    // after every key.
    const xmlNode* dict = nextElement(xmlDocGetRootElement(parsed)->children);
    for (const xmlNode* key = nextElement(dict->children); key; key = nextElement(key->next)) {
        const xmlNode* value = nextElement(key->next);
        pairs[contentOf(key)] = contentOf(value);
        // Moves on to the value so that the loop's own step lands on the next key: from key a with
        // value 1, the step starts after 1 and finds key b.
        key = value;
    }
    xmlFreeDoc(parsed);
    return pairs;
}

}  // namespace

TEST(PropertyList, EveryKindRoundTrips) {
    PlistValue::Dictionary nested{{"inner", PlistValue(PlistValue::Array{PlistValue(1), PlistValue("two")})}};
    // Chosen to show losses: 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers
    // must not pass through one; the text has markup characters, double blanks and a final line
    // end, each of which a careless writer or reader would change.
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
    // A cut-off character counts once: E6 A8 is a good start of three bytes and gives one mark.
    // Where the second byte cannot follow the first, each byte counts alone: C0 AF gives two
    // marks, ED A0 80 three and F4 90 80 80 four. A good byte after a broken one is kept, as the
    // "t" after C9. Control characters and the two non-characters are well-formed UTF-8, but XML
    // does not allow them, so they are replaced as well.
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
    // The same entries in three forms: as given to the writer, as our parser must read them back,
    // and as plain texts for the strict reader.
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
    // Keys and dates go through the same replacement as strings; here E9 and the control character
    // give one mark each.
    record["key \xE9\x01"] = PlistValue("keys too");
    expected["key " + replacement + replacement] = PlistValue("keys too");
    expectedTexts["key " + replacement + replacement] = "keys too";
    record["date"] = PlistValue(PlistValue::Date{"2024\xFF"});
    expected["date"] = PlistValue(PlistValue::Date{"2024" + replacement});
    expectedTexts["date"] = "2024" + replacement;

    fern_test::TemporaryFolder folder;
    ASSERT_TRUE(PropertyList::writeFile(PlistValue(record), folder.file("record.plist")));
    const std::string written = fern_test::readFile(folder.file("record.plist"));
    // An XML reader turns a bare CR LF into LF, so the "\r\n" entry matches here just if the
    // writer stores the CR as a character reference.
    EXPECT_EQ(readStrictly(written), expectedTexts);
    EXPECT_EQ(parse(written), PlistValue(expected));
}

// A file of another writer with broken UTF-8 reads as it would be written back, so reading and saving
// it again changes nothing more.
TEST(PropertyList, BrokenTextInAFileReadsAsItIsWrittenBack) {
    const std::string replacement = "\xEF\xBF\xBD";
    // The two FF bytes must give two marks and the cut-off E6 A8 one, by the same count as in
    // writing.
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>k\xFF</key><string>f\xFF\xFFirst \xE6\xA8</string>"
        "<key>date</key><date>2024\xC0</date></dict></plist>";
    const std::optional<PlistValue> read = parse(file);
    ASSERT_TRUE(read);
    const PlistValue expected(PlistValue::Dictionary{
        {"k" + replacement, PlistValue("f" + replacement + replacement + "irst " + replacement)},
        {"date", PlistValue(PlistValue::Date{"2024" + replacement})}});
    EXPECT_EQ(*read, expected);
    // The marks are valid UTF-8 themselves and must pass through a second round as they are, or
    // each save would alter the file further.
    EXPECT_EQ(parse(PropertyList::serialize(*read)), expected);
}

TEST(PropertyList, FloatsAreWrittenAsRealsAndReadBackAsDoubles) {
    std::optional<PlistValue> read = parse(PropertyList::serialize(PlistValue(2.5f)));
    ASSERT_TRUE(read);
    // The format has one element for reals, so the float kind is lost on the way. The value is
    // not: 2.5 is exact in both widths.
    EXPECT_EQ(read->type(), PlistValue::Type::Double);
    EXPECT_EQ(read->doubleValue(), 2.5);
}

TEST(PropertyList, ReadsTheFormatOtherToolsWrite) {
    // The data is split over indented lines, so blanks have to be dropped before decoding: AAEC
    // gives 0, 1, 2 and /w== gives 255. The integer has blanks around it, and the document type
    // line must be passed over.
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
    // Among these are a list without a root, a key without a value, a string where a key is due
    // and an unknown element. The long integer is above 2^64 - 1, about 1.8e19, and the lone "A"
    // in the data carries 6 bits, too few for a byte.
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
    // The arrays are never closed, so the input is malformed in any case. What matters is that the
    // parser gets to say so: one that called itself for each of 100000 levels could run out of
    // stack and end the whole test program.
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    EXPECT_FALSE(parse("<plist>" + deep + "</plist>"));
}

TEST(PropertyList, FilesAreReplacedWholeAndCorruptFilesAreLogged) {
    fern_test::TemporaryFolder folder;
    std::string path = folder.file("a.plist");
    // Nothing has been written yet, and a missing file answers no value.
    EXPECT_FALSE(PropertyList::readFile(path));
    ASSERT_TRUE(PropertyList::writeFile(PlistValue(PlistValue::Array{PlistValue(1)}), path));
    EXPECT_EQ(*PropertyList::readFile(path), PlistValue(PlistValue::Array{PlistValue(1)}));

    // The writer does not create the folder, so this fails.
    EXPECT_FALSE(PropertyList::writeFile(PlistValue(1), folder.file("missing/a.plist")));

    folder.write("bad.plist", "<plist><dict><key>x</key>");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PropertyList::readFile(folder.file("bad.plist")));
    // The log line has to name the file, since the caller gets no more than an empty answer.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.plist"), std::string::npos);
}

namespace {

// The head and tail Python's plistlib writes around a root object.
const std::string kPlistlibHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
const std::string kPlistlibTail = "</plist>\n";

}  // namespace

// plistlib writes integers up to 2^64 - 1. One of them no longer costs the whole file: every integer from
// -2^63 to 2^64 - 1 reads, keeps its value when written again, and its integer readings are its 64 bits.
TEST(PropertyList, IntegersOfTheWholeRangeOtherWritersStoreAreRead) {
    // plistlib.dumps({"big": 18446744073709551615, "ok": 1})
    const std::optional<PlistValue> fixture =
        parse(kPlistlibHead +
              "<dict>\n\t<key>big</key>\n\t<integer>18446744073709551615</integer>\n\t<key>ok</key>\n"
              "\t<integer>1</integer>\n</dict>\n" +
              kPlistlibTail);
    ASSERT_TRUE(fixture);
    // The small neighbour is checked first: a large number must not cost the other entries.
    EXPECT_EQ(fixture->dictionary().at("ok"), PlistValue(1));
    EXPECT_EQ(fixture->dictionary().at("big").stringValue(), "18446744073709551615");

    // The text is what the file holds, the value its expected string, then come the signed
    // readings of its low 64 and low 32 bits. 2^64 - 2 reads as -2 in both. 2^63 has 32 zero bits
    // at its low end and gives 0, while 2^63 - 1 has all of them set and gives -1. 4294967297 is
    // 2^32 + 1 and gives 1. The last case shows a plus sign and blanks being dropped.
    const struct {
        const char* text;
        const char* value;
        long long integer;
        int low32;
    } cases[] = {
        {"18446744073709551615", "18446744073709551615", -1, -1},
        {"18446744073709551614", "18446744073709551614", -2, -2},
        {"9223372036854775808", "9223372036854775808", LLONG_MIN, 0},
        {"9223372036854775807", "9223372036854775807", LLONG_MAX, -1},
        {"-9223372036854775808", "-9223372036854775808", LLONG_MIN, 0},
        {"4294967297", "4294967297", 4294967297LL, 1},
        {" +18446744073709551615\n", "18446744073709551615", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<PlistValue> read =
            parse(std::string("<plist><array><integer>") + c.text + "</integer></array></plist>");
        ASSERT_TRUE(read);
        const PlistValue& number = read->array().at(0);
        EXPECT_EQ(number.stringValue(), c.value);
        EXPECT_EQ(number.integerValue(), c.integer);
        EXPECT_EQ(number.intValue(), c.low32);
        EXPECT_DOUBLE_EQ(number.doubleValue(), std::strtod(c.value, nullptr));
        // Writing must use the value and not the signed reading, or 2^64 - 1 would come back as
        // -1.
        EXPECT_EQ(parse(PropertyList::serialize(*read)), read);
    }
    // Nothing holds a number past 64 bits: such a file is malformed.
    for (const char* beyond : {"18446744073709551616", "-9223372036854775809", "99999999999999999999999"}) {
        std::string error;
        const std::string text = std::string("<plist><integer>") + beyond + "</integer></plist>";
        EXPECT_FALSE(PropertyList::parse(text.data(), text.size(), &error)) << beyond;
        // The first two numbers are one step outside the range at either end. The reason has to
        // speak of the range, so that it can be told from that of a malformed number.
        EXPECT_NE(error.find("64 bits"), std::string::npos) << error;
    }
}

// The parser underneath drops texts made only of white space, so strings and keys of blanks read as "";
// two keys of blanks were one. Each text now reads as a strict XML reader reads it.
TEST(PropertyList, TextsOfBlanksAndAroundCommentsReadAsXmlReadsThem) {
    // plistlib.dumps({" ": 1, "  ": 2, "nl": "\n", "tab": "\t", "pad": "  x  "})
    const std::string plistlib = kPlistlibHead +
                                 "<dict>\n\t<key> </key>\n\t<integer>1</integer>\n\t<key>  </key>\n"
                                 "\t<integer>2</integer>\n\t<key>nl</key>\n\t<string>\n</string>\n"
                                 "\t<key>pad</key>\n\t<string>  x  </string>\n\t<key>tab</key>\n"
                                 "\t<string>\t</string>\n</dict>\n" +
                                 kPlistlibTail;
    const std::optional<PlistValue> read = parse(plistlib);
    ASSERT_TRUE(read);
    // The first two keys differ by one blank and must stay two entries.
    EXPECT_EQ(*read, PlistValue(PlistValue::Dictionary{{" ", PlistValue(1)},
                                                       {"  ", PlistValue(2)},
                                                       {"nl", PlistValue("\n")},
                                                       {"tab", PlistValue("\t")},
                                                       {"pad", PlistValue("  x  ")}}));

    // No expected texts are listed, because libxml2 supplies them. By XML's rules CR LF and a lone
    // CR both read as LF, so "x\r\ny\rz" is "x\ny\nz"; a reference such as "&#32;" stands for its
    // character, so with the blank after it the text is two blanks. In the last case the quoted
    // "/>" must not end the tag, nor a quote of one kind close a value opened with the other.
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"blank strings",
         "<plist><dict><key>1</key><string> </string><key>2</key><string> \t\n </string></dict></plist>"},
        {"keys with blanks around",
         "<plist><dict><key> a </key><string>1</string><key>\ta\n</key>"
         "<string>2</string></dict></plist>"},
        {"CR LF and lone CR line ends",
         "<plist>\r\n<dict>\r\n\t<key>a</key>\r\n\t<string>\r\n</string>\r\n\t<key>b</key>\r\n"
         "\t<string>x\r\ny\rz</string>\r\n\t<key>c</key>\r\n\t<string>\r "
         "\r\r\n</string>\r\n</dict>\r\n</plist>\r\n"},
        {"comments in a text",
         "<plist><dict><key>a</key><string>x<!-- c -->y</string><key>b</key>"
         "<string> <!-- c --> </string><key>c</key><string><!-- c --></string>"
         "</dict></plist>"},
        {"character data",
         "<plist><dict><key>a</key><string><![CDATA[ ]]></string><key>b</key>"
         "<string> <![CDATA[<x>]]> </string></dict></plist>"},
        {"references and empty elements",
         "<plist><dict><key>a</key><string>&#32; </string><key>b</key><string></string><key>c</key>"
         "<string/><key>&#9;</key><string> &amp; </string></dict></plist>"},
        {"a declaration and attributes",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string x=\"/>\"> </string>"
         "<key>b</key><string x=\'\"\' y=\"\'\">\t</string></dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked on its own first, so that a mistake in the test's document is not taken for one
        // in our parser.
        const std::optional<std::map<std::string, std::string>> strictly = readStrictly(c.document);
        ASSERT_TRUE(strictly);
        const std::optional<PlistValue> ours = parse(c.document);
        ASSERT_TRUE(ours);
        std::map<std::string, std::string> texts;
        // Each document holds strings alone, so reading the values as strings misses nothing.
        for (const auto& [key, value] : ours->dictionary()) texts[key] = value.string();
        EXPECT_EQ(texts, *strictly);
    }
}

// Blanks inside elements that hold elements are layout, and numbers and data may be padded with them.
TEST(PropertyList, BlanksAroundElementsNumbersAndDataAreLayout) {
    // plistlib.dumps([" ", 1.5, "\n", 7, bytes(range(40))]), then with CR LF line ends
    std::string document =
        kPlistlibHead +
        "<array>\n\t<string> </string>\n\t<real>1.5</real>\n\t<string>\n</string>\n"
        "\t<integer>7</integer>\n\t<data>\n"
        "\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJw==\n\t</data>\n</array>\n" +
        kPlistlibTail;
    // The bytes 0 to 39, which the Base64 line above encodes.
    PlistValue::Bytes bytes;
    for (unsigned char b = 0; b < 40; ++b) bytes.push_back(b);
    const PlistValue expected(PlistValue::Array{PlistValue(" "), PlistValue(1.5), PlistValue("\n"),
                                                PlistValue(7), PlistValue(bytes)});
    EXPECT_EQ(parse(document), expected);
    std::string crlf;
    // The line end inside the second string is turned into CR LF as well, and still has to read as
    // a single "\n".
    for (char c : document) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(parse(crlf), expected);
    // An array or dictionary with nothing but blanks inside is empty, and the blanks beside the
    // numbers do not count as elements or spoil the numbers.
    EXPECT_EQ(parse("<plist><array> <real> 2.5 </real>\n<integer>\t-3\n</integer> <array>\n</array> "
                    "<dict> </dict></array></plist>"),
              PlistValue(PlistValue::Array{PlistValue(2.5), PlistValue(-3), PlistValue(PlistValue::Array{}),
                                           PlistValue(PlistValue::Dictionary{})}));
}

// Property lists are read as UTF-8 whatever their declaration: a Latin-1 one reads with U+FFFD for each
// letter past ASCII, and a UTF-16 one is not read.
TEST(PropertyList, ALatinOneListReadsItsLettersPastAsciiAsReplacementsAndAUtf16OneIsNotRead) {
    // E9 is followed by a blank and E8 by "m". In UTF-8 both bytes would start a longer character,
    // so each is cut off at once and gives one mark, and the characters after them are kept.
    const std::optional<PlistValue> latin1 = parse(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<plist version=\"1.0\"><string>caf\xE9 "
        "cr\xE8me</string></plist>");
    ASSERT_TRUE(latin1);
    EXPECT_EQ(latin1->string(), "caf\xEF\xBF\xBD cr\xEF\xBF\xBDme");

    // Kept to ASCII so that each character becomes UTF-16 by adding one zero byte, before it or
    // after it depending on the byte order.
    const std::string ascii =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist version=\"1.0\"><string>cafe"
        "</string></plist>";
    for (const bool bigEndian : {false, true}) {
        // Starts with the byte order mark that fits the order of the bytes added below.
        std::string utf16 = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) {
            utf16 += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        std::string error;
        EXPECT_FALSE(PropertyList::parse(utf16.data(), utf16.size(), &error)) << bigEndian;
        EXPECT_FALSE(error.empty());
    }
}

// Keys of one dictionary that are written alike would be one key to a reader, which keeps the last of
// them: only that one is written. The writer logs nothing: whoever gave the keys tells of them.
TEST(PropertyList, KeysWrittenAsOneAreWrittenOnceTheLastKept) {
    // Two pairs meet once written. C3 and C4 at the end of "a" are both cut-off characters and
    // become the same mark, and "c" with a control character becomes the key that already ends in
    // a real U+FFFD. The second pair lies inside an array, so nested dictionaries have to follow
    // the rule too. "d" is changed as well but meets no other key.
    const std::string replacement = "\xEF\xBF\xBD";
    const PlistValue record(PlistValue::Dictionary{
        {"a \xC3", PlistValue(1)},
        {"a \xC4", PlistValue(2)},
        {"b", PlistValue(PlistValue::Array{PlistValue(PlistValue::Dictionary{
                  {"c\x01", PlistValue("dropped")}, {"c" + replacement, PlistValue("kept")}})})},
        {"d \xFF", PlistValue(4)},
    });
    testing::internal::CaptureStderr();
    const std::string written = PropertyList::serialize(record);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Counted in the text itself, because parsing would hide a key written twice by keeping one of
    // the two. Six keys go in and four remain: "a", "b", the nested "c" and "d".
    size_t keys = 0;
    for (size_t at = written.find("<key>"); at != std::string::npos; at = written.find("<key>", at + 1))
        ++keys;
    EXPECT_EQ(keys, 4u) << written;
    EXPECT_EQ(parse(written), PlistValue(PlistValue::Dictionary{
                                  {"a " + replacement, PlistValue(2)},
                                  {"b", PlistValue(PlistValue::Array{PlistValue(PlistValue::Dictionary{
                                            {"c" + replacement, PlistValue("kept")}})})},
                                  {"d " + replacement, PlistValue(4)},
                              }));
}
