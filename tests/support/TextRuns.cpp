/*
 * Builds the fixed strings that text layout tests draw or measure: marks that add no width, words
 * set apart by tabs, and words that may wrap where they join. Each table row pairs a text with a
 * label and, where there is something to compare it with, the parts to draw alone or the same text
 * with its line break written out. Text beyond ASCII is UTF-8, spelled as byte escapes or encoded
 * from ranges of code points.
 */
#include "support/TextRuns.h"

#include "host/input/TextUnits.h"

namespace fern_test {

namespace {

// The UTF-8 of each character from `first` to `last`.
std::string characters(char16_t first, char16_t last) {
    std::u16string units;
    // Both ends count, so (0x35A, 0x35A) gives one character. `last` must stay below 0xFFFF, where
    // the 16-bit counter would wrap to 0 and the loop never end.
    for (char16_t c = first; c <= last; ++c) units += c;
    return host::toUtf8(units);
}

}  // namespace

std::vector<TakesNoRoom> runsThatTakeNoRoom() {
    const std::string diacritics = characters(0x300, 0x34E) + characters(0x351, 0x353) +
                                   characters(0x357, 0x358) + characters(0x35A, 0x35A) +
                                   characters(0x35C, 0x362);
    const std::string hebrew = characters(0x5B0, 0x5BD) + characters(0x5BF, 0x5BF) +
                               characters(0x5C1, 0x5C2) + characters(0x5C7, 0x5C7) +
                               characters(0xFB1E, 0xFB1E);
    const std::string arabic = characters(0x615, 0x615) + characters(0x64B, 0x655) +
                               characters(0x657, 0x657) + characters(0x670, 0x670);
    const std::string nko = characters(0x7EB, 0x7F3);
    const std::string lao = characters(0xEB1, 0xEB1) + characters(0xEB4, 0xEB9) + characters(0xEBB, 0xEBC) +
                            characters(0xEC8, 0xECD);
    // With the five groups above this makes 171 marks: 92 + 19 + 14 + 9 + 15 + 22. The three
    // joiners below come on top.
    const std::string others = characters(0x483, 0x487) + characters(0x1DC4, 0x1DC9) +
                               characters(0x20D0, 0x20D1) + characters(0x20D6, 0x20D7) +
                               characters(0x20DB, 0x20DC) + characters(0x20E1, 0x20E1) +
                               characters(0xFE20, 0xFE23);
    const std::string joiners = "\xE2\x80\x8D\xE2\x80\x8B\xEF\xB8\x8F";
    const std::string thai = characters(0xE31, 0xE31) + characters(0xE34, 0xE3A) + characters(0xE47, 0xE4E);
    // Thai and Devanagari marks go only into the mixed run, so they are not among the 171.
    const std::string devanagari = characters(0x900, 0x902) + characters(0x93C, 0x93C) +
                                   characters(0x941, 0x948) + characters(0x94D, 0x94D);
    return {
        {"combining acute", "\xCC\x81"},
        {"zero-width joiner", "\xE2\x80\x8D"},
        {"zero-width space", "\xE2\x80\x8B"},
        {"variation selector", "\xEF\xB8\x8F"},
        {"combining diacritics", diacritics},
        {"Hebrew points", hebrew},
        {"Arabic harakat", arabic},
        {"NKo marks", nko},
        {"Lao marks", lao},
        {"all of them", diacritics + hebrew + arabic + nko + lao + others + joiners},
        {"marks of several scripts", thai + "\xCC\x81" + devanagari + "\xD6\xB0" + joiners + "\xD9\x8E"},
    };
}

// One copy is 28 bytes: four people of 4 bytes each and four joiners of 3.
std::string joinedFamily() {
    // Man, woman, girl and boy.
    return "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91"
           "\xA6"
           "\xE2\x80\x8D";
}

// The parts leave the tabs out, so a test can draw each one alone and move it to its tab stop,
// counted from the right when `rightToLeft` is set.
std::vector<Tabbed> tabbedTexts() {
    const std::string peace = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string world = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    return {
        {"words apart", "abc:\tdef\tghi", {"abc:", "def", "ghi"}, false},
        {"Hebrew words, right to left", peace + "\t" + world, {peace, world}, true},
        {"a right-to-left paragraph", peace + "\tabc 12\t" + world, {peace, "abc 12", world}, true},
    };
}

std::vector<Joined> joinedWords() {
    const std::string peace = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string world = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string maqaf = "\xD6\xBE";
    // A tab gives way to the line break, while a hyphen or maqaf stays at the end of the first
    // line.
    return {
        {"Hebrew words, a tab", peace + "\t" + world, peace + "\n" + world},
        {"Hebrew words, a hyphen", peace + "-" + world, peace + "-\n" + world},
        {"Hebrew words, a maqaf", peace + maqaf + world, peace + maqaf + "\n" + world},
        {"Latin words, a tab", "hello\tworld", "hello\nworld"},
        {"Latin words, a hyphen", "hello-world", "hello-\nworld"},
    };
}

}  // namespace fern_test
