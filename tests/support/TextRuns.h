#pragma once

#include <string>
#include <vector>

namespace fern_test {

// A run of characters that take no room, to be repeated as long as a test wants.
struct TakesNoRoom {
    const char* what;
    std::string cycle;
};
// A combining acute, a zero-width joiner, a zero-width space and a variation selector alone; cycles of the
// marks of one script that the system font draws with ink and no advance (combining diacritics, Hebrew
// points, Arabic harakat, NKo and Lao marks); all 171 such glyphs at once; and marks of several scripts,
// some from fallback fonts. None widens its line, so a line's width never bounds how many of them there
// are.
std::vector<TakesNoRoom> runsThatTakeNoRoom();
// A text whose parts tabs set apart, and the parts in the order of the text.
struct Tabbed {
    const char* what;
    std::string text;
    std::vector<std::string> parts;
    bool rightToLeft;
};
// Words a tab sets apart ("abc:<TAB>def<TAB>ghi"), two Hebrew words a tab sets apart, and a right-to-left
// paragraph with a left-to-right part between tabs.
std::vector<Tabbed> tabbedTexts();
// Two words a tab or a hyphen joins, and the same broken after what joins them (a tab that ends a line
// takes no room there).
struct Joined {
    const char* what;
    std::string text;
    std::string broken;
};
// Two Hebrew words joined by a tab, a hyphen and a maqaf; two Latin words joined by a tab and a hyphen.
std::vector<Joined> joinedWords();
// A family of four joined by zero-width joiners, and a joiner after it: repeated, the families join into
// one cluster of characters.
std::string joinedFamily();

}  // namespace fern_test
