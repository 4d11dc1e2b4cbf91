#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The part of a text that a layout is given. The text is read as UTF-8 up to its first ill-formed
// sequence and split into paragraphs at line and paragraph separators. A place (a character that takes
// room, or a paragraph's start) keeps its first 30 characters that take no room (combining marks,
// joiners, variation selectors and controls, whatever kind): past those a pile shows nothing
// anyone can read, as Unicode's stream-safe text holds at most 30 non-starters after a base. A cluster
// of places that reads as one character (an emoji sequence, a syllable of Hangul letters) holds at most
// 30 places: past those, where no real sequence reaches (the longest emoji sequence has 10 characters),
// a zero-width space splits it, as the stream-safe format splits a run of marks. So what a text costs is
// bounded by its places, what a cluster costs by its own, and a layout asks for no more places than its
// box can show, at a pixel each at the least. Past the last paragraph asked for, and past the places of
// the last one, nothing is read; before it, the rest of a paragraph is read only for where it ends.
// Controls other than separators show nothing and take no room: they are given as zero-width spaces,
// which a line may still break after. The segment separators are given as themselves, for the
// bidirectional algorithm, which orders the text either side of one apart: a tab is a place, as it takes
// room up to the next tab stop, a pixel at the least (see TextLayout); the others show nothing and take
// no room.
class BoundedText {
public:
    static constexpr unsigned kKeptAtOnePlace = 30;
    static constexpr unsigned kPlacesInACluster = 30;

    // How much of the text to take: at most `paragraphs` paragraphs, `placesPerParagraph` places of each
    // and `places` places in all (0: no bound).
    struct Limits {
        std::size_t paragraphs = 0;
        std::size_t placesPerParagraph = 0;
        std::size_t places = 0;
    };
    struct Paragraph {
        // Its characters in `text`, UTF-16 units [begin, end).
        std::size_t begin = 0;
        std::size_t end = 0;
        // Places of it were left out at its end, past a limit.
        bool cut = false;
    };

    BoundedText(std::string_view utf8, const Limits& limits);

    // Whether the code point `c` is a tab or another control that separates segments in the
    // bidirectional algorithm.
    static bool separatesSegments(std::int32_t c);

    const std::u16string& text() const { return _text; }
    const std::vector<Paragraph>& paragraphs() const { return _paragraphs; }
    // Text was left out past the last paragraph taken, or at its end.
    bool leftOver() const { return _leftOver; }

private:
    class PlaceBound;
    class ClusterBound;

    std::u16string _text;
    std::vector<Paragraph> _paragraphs;
    bool _leftOver = false;
};

}  // namespace host
