#include "host/views/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "host/app/Log.h"
#include "host/views/BoundedText.h"

namespace host {

namespace {

constexpr char16_t kEllipsis[] = u"\u2026";
constexpr char16_t kTab = u'\t';

// The glyphs room is made for at first: a paragraph is shaped only as far as its lines reach, and most of
// a long one never is.
constexpr std::size_t kFirstGlyphs = 4096;

// Whether the cluster [begin, end) is an emoji drawn as a picture: one that Unicode presents so, or
// asks for so with a variation selector, or joins into a sequence (skin tones, families, keycaps).
bool isEmoji(const char16_t* text, std::int32_t begin, std::int32_t end) {
    UChar32 first;
    std::int32_t at = begin;
    U16_NEXT(text, at, end, first);
    bool pictograph = u_hasBinaryProperty(first, UCHAR_EMOJI_PRESENTATION);
    bool sequence = false;
    while (at < end) {
        UChar32 c;
        U16_NEXT(text, at, end, c);
        if (c == 0xFE0E) return false;
        if (c == 0xFE0F) pictograph = true;
        if (c == 0x200D || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F))
            sequence = true;
    }
    return pictograph || (sequence && u_hasBinaryProperty(first, UCHAR_EMOJI));
}

// Characters that hang past the end of a line that breaks after them: they take no room there.
bool hangs(char16_t c) {
    return c == 0x200B || u_isUWhiteSpace(c);
}

int lineBreakClass(UChar32 c) {
    return u_getIntPropertyValue(c, UCHAR_LINE_BREAK);
}

// Whether a line may break before `at`, past the text's start: a Hebrew letter after a Hebrew letter and
// a hyphen or a character that a line breaks after (a tab, a maqaf), marks aside. ICU's rules, of Unicode
// 15, keep such a pair with whatever follows; Unicode's rules since keep it only with what is not a
// Hebrew letter, so that Hebrew words a tab or a hyphen joins wrap apart rather than one be cut.
bool breaksBetweenHebrewWords(const char16_t* text, std::int32_t at) {
    if (lineBreakClass(text[at]) != U_LB_HEBREW_LETTER) return false;
    std::int32_t before = at;
    UChar32 c;
    U16_PREV(text, 0, before, c);
    // Nothing breaks after a joiner.
    if (lineBreakClass(c) == U_LB_ZWJ) return false;
    while (lineBreakClass(c) == U_LB_COMBINING_MARK && before > 0) U16_PREV(text, 0, before, c);
    if (lineBreakClass(c) != U_LB_HYPHEN && lineBreakClass(c) != U_LB_BREAK_AFTER) return false;
    do {
        if (before == 0) return false;
        U16_PREV(text, 0, before, c);
    } while (lineBreakClass(c) == U_LB_COMBINING_MARK || lineBreakClass(c) == U_LB_ZWJ);
    return lineBreakClass(c) == U_LB_HEBREW_LETTER;
}

// Advances in whole pixels, as hinted text is set.
hb_position_t wholePixels(hb_position_t value) {
    return static_cast<hb_position_t>(std::lround(value / 64.0) * 64);
}

}  // namespace

// Lays out the paragraphs of a bounded text one after another, each: its bidirectional levels, then as
// far as its lines reach, chunk by chunk, its clusters and the face of each, runs of one face, script
// and level shaped by HarfBuzz, lines broken at the line-break opportunities the widths allow, and each
// line's runs in visual order. What lies past the last line is never shaped.
class TextLayout::Builder {
public:
    Builder(FontFaces& fonts, FontFaces::Family& family, const Request& request, TextLayout& out,
            std::size_t maxLines)
        : _fonts(fonts),
          _family(family),
          _request(request),
          _out(out),
          _maxWidth(request.maxWidth > 0 ? std::llround(request.maxWidth * 64) : 0),
          _wraps(request.wraps && request.maxWidth > 0),
          _maxLines(maxLines),
          _tabInterval(tabInterval(request.tabInterval)) {
        UErrorCode error = U_ZERO_ERROR;
        _paragraph = ubidi_open();
        _line = ubidi_open();
        _characters = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &error);
        error = U_ZERO_ERROR;
        _lineBreaks = ubrk_open(UBRK_LINE, "", nullptr, 0, &error);
        _buffer = hb_buffer_create();
    }
    ~Builder() {
        if (_paragraph) ubidi_close(_paragraph);
        if (_line) ubidi_close(_line);
        if (_characters) ubrk_close(_characters);
        if (_lineBreaks) ubrk_close(_lineBreaks);
        hb_buffer_destroy(_buffer);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    bool ready() const { return _paragraph && _line && _characters && _lineBreaks; }

    // Lays out `text` up to the line limit.
    void layOut(const BoundedText& text) {
        const auto& paragraphs = text.paragraphs();
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            const BoundedText::Paragraph& paragraph = paragraphs[i];
            const bool textAfter = i + 1 < paragraphs.size() || text.leftOver();
            if (!layOutParagraph(text.text().data() + paragraph.begin,
                                 static_cast<std::int32_t>(paragraph.end - paragraph.begin), textAfter,
                                 paragraph.cut))
                break;
        }
    }

private:
    // Characters of one face, script and bidirectional level: [begin, end) of the paragraph, and their
    // glyphs in `_shaped` [glyphBegin, glyphEnd), in visual order.
    struct Run {
        std::int32_t begin;
        std::int32_t end;
        FontFaces::Face* face;
        hb_script_t script;
        UBiDiLevel level;
        std::size_t glyphBegin = 0;
        std::size_t glyphEnd = 0;
    };
    struct Shaped {
        FontFaces::Face* face;
        unsigned index;
        std::int32_t cluster;
        hb_position_t advance;
        hb_position_t dx;
        hb_position_t dy;
    };

    // Characters shaped at once, as far as the next line-break opportunity.
    static constexpr std::int32_t kChunk = 1024;

    // The pixels between tab stops in 26.6, a whole number of them: at least one, so a tab takes room,
    // and no more than the largest side.
    static std::int64_t tabInterval(double pixels) {
        return 64 * std::llround(pixels >= 1 ? std::min(pixels, kMaxSide) : 1.0);
    }

    // False when the line limit was reached.
    bool layOutParagraph(const char16_t* text, std::int32_t length, bool textAfter, bool cut) {
        start(text, length);
        if (!_wraps) {
            // The characters up to the edge, the last one past it: a text as wide as the line fits, and
            // what takes no room after it cuts nothing.
            std::int32_t end = 0;
            for (std::size_t k = 1; end < length; ++k) {
                end = grapheme(k);
                if (_maxWidth > 0 && width(0, end) > _maxWidth) break;
            }
            const bool lineCut = cut || (_maxWidth > 0 && width(0, end) > _maxWidth);
            const bool last = full(textAfter);
            addLine(0, end, (_maxWidth > 0 && lineCut) || last);
            return !last;
        }
        std::int32_t start = 0;
        std::size_t next = 0;  // the first break past `start`
        do {
            // An empty paragraph is an empty line.
            std::int32_t end = start < length ? -1 : length;
            while (breakAt(next) >= 0 && breakAt(next) <= start) ++next;
            for (std::size_t k = next; end < length && breakAt(k) >= 0 && fits(start, breakAt(k)); ++k)
                end = breakAt(k);
            // A word longer than the line breaks between its characters.
            if (end < 0) end = graphemesThatFit(start);
            const bool lastOfParagraph = end >= length;
            const bool last = full(!lastOfParagraph || textAfter);
            // What hangs at the paragraph's end is kept as far as the line holds it (a caret goes after
            // it); past that, a tab or spaces would push an aligned line out of its box.
            const bool endHangs = !lastOfParagraph || width(start, end) > _maxWidth;
            addLine(start, endHangs ? visibleEnd(start, end) : end, last);
            if (last) return false;
            start = end;
        } while (start < length);
        return true;
    }

    // Whether the line about to be added is the last one the limit holds while `textAfter` it: it is
    // then cut, and the layout incomplete.
    bool full(bool textAfter) {
        if (_out._lines.size() + 1 < _maxLines || !textAfter) return false;
        _out._complete = false;
        return true;
    }

    // The advance of the shaped characters [begin, end), tabs aside.
    std::int64_t advance(std::int32_t begin, std::int32_t end) const {
        return _prefix[static_cast<std::size_t>(end)] - _prefix[static_cast<std::size_t>(begin)];
    }

    // The next tab stop strictly past `pen`: a tab always takes room.
    std::int64_t nextStop(std::int64_t pen) const {
        std::int64_t stops = pen / _tabInterval;
        if (pen < 0 && pen % _tabInterval != 0) --stops;
        return (stops + 1) * _tabInterval;
    }

    // The advance of the shaped characters [begin, end) of a line that starts at `begin`: each tab
    // reaches the next stop past the text before it on the line. A line is measured further and further
    // as it is laid out, so the tabs it has passed are not walked again.
    std::int64_t width(std::int32_t begin, std::int32_t end) const {
        if (_tabs.empty() || _tabs.back() < begin) return advance(begin, end);
        if (_measured.begin != begin || _measured.at > end) {
            const auto first = std::lower_bound(_tabs.begin(), _tabs.end(), begin) - _tabs.begin();
            _measured = {begin, begin, static_cast<std::size_t>(first), 0};
        }
        for (; _measured.tab < _tabs.size() && _tabs[_measured.tab] < end; ++_measured.tab) {
            const std::int32_t tab = _tabs[_measured.tab];
            _measured.pen = nextStop(_measured.pen + advance(_measured.at, tab));
            _measured.at = tab + 1;
        }
        return _measured.pen + advance(_measured.at, end);
    }

    // Sets the room each tab of the line [begin, end) takes, from the line's start, for its glyphs to be
    // placed.
    void setTabRooms(std::int32_t begin, std::int32_t end) {
        auto tab =
            static_cast<std::size_t>(std::lower_bound(_tabs.begin(), _tabs.end(), begin) - _tabs.begin());
        for (; tab < _tabs.size() && _tabs[tab] < end; ++tab) {
            const std::int64_t before = width(begin, _tabs[tab]);
            _tabRooms[tab] = nextStop(before) - before;
        }
    }

    // Whether the characters [begin, end) but those that hang at its end fit in the width; what lies
    // past the width is not shaped to find out (what hangs at the end of what is shaped may yet hang at
    // the line's end).
    bool fits(std::int32_t begin, std::int32_t end) {
        while (_shaped < end) {
            if (width(begin, visibleEnd(begin, _shaped)) > _maxWidth) return false;
            shapeChunk();
        }
        return width(begin, visibleEnd(begin, end)) <= _maxWidth;
    }

    // The end of [begin, end) but the characters that hang at it. A run of them already walked over (a
    // row of tabs, each a break) is not walked again.
    std::int32_t visibleEnd(std::int32_t begin, std::int32_t end) {
        std::int32_t at = end;
        while (at > begin && hangs(_text[at - 1])) {
            if (at > _hanging.begin && at <= _hanging.end) {
                at = std::max(begin, _hanging.begin);
                continue;
            }
            --at;
        }
        if (at < end) _hanging = {at, end};
        return at;
    }

    // The `k`th line-break opportunity past the paragraph's start; -1 past the last.
    std::int32_t breakAt(std::size_t k) {
        while (k >= _breaks.size() && !_breaksDone) {
            const std::int32_t at = ubrk_next(_lineBreaks);
            if (at == UBRK_DONE) {
                _breaksDone = true;
                break;
            }
            // Before ICU's next one, those its rules miss.
            for (std::int32_t between = (_breaks.empty() ? 0 : _breaks.back()) + 1; between < at; ++between) {
                if (breaksBetweenHebrewWords(_text, between)) _breaks.push_back(between);
            }
            _breaks.push_back(at);
        }
        return k < _breaks.size() ? _breaks[k] : -1;
    }

    // The `k`th cluster boundary (0: the paragraph's start), shaping as far as it first; the paragraph's
    // end past the last.
    std::int32_t grapheme(std::size_t k) {
        while (k >= _graphemes.size() && _shaped < _length) shapeChunk();
        return k < _graphemes.size() ? _graphemes[k] : _length;
    }

    // The end of the most whole clusters from `start` that fit in the width, at least one.
    std::int32_t graphemesThatFit(std::int32_t start) {
        std::size_t k = static_cast<std::size_t>(
            std::upper_bound(_graphemes.begin(), _graphemes.end(), start) - _graphemes.begin());
        std::int32_t end = grapheme(k);
        for (++k; end < _length && width(start, grapheme(k)) <= _maxWidth; ++k) end = grapheme(k);
        return end;
    }

    // Takes up a paragraph: its bidirectional levels, and its clusters and line breaks to be found as far
    // as the layout reaches.
    void start(const char16_t* text, std::int32_t length) {
        _text = text;
        _length = length;
        _runs.clear();
        _shapedGlyphs.clear();
        _shapedGlyphs.reserve(std::min(static_cast<std::size_t>(length), kFirstGlyphs));
        _graphemes.assign(1, 0);
        _breaks.clear();
        _breaksDone = false;
        _chunkBreak = 0;
        _shaped = 0;
        _prefix.assign(1, 0);
        _tabs.clear();
        _tabRooms.clear();
        _measured = {};
        _hanging = {};
        _levels = nullptr;
        _bidi = false;
        UBiDiLevel base = 0;
        UErrorCode error = U_ZERO_ERROR;
        if (length > 0) {
            ubidi_setPara(_paragraph, text, length, UBIDI_DEFAULT_LTR, nullptr, &error);
            if (U_SUCCESS(error)) {
                base = ubidi_getParaLevel(_paragraph);
                if (ubidi_getDirection(_paragraph) != UBIDI_LTR) {
                    _levels = ubidi_getLevels(_paragraph, &error);
                    _bidi = U_SUCCESS(error) && _levels;
                }
            }
            if (!_bidi) _levels = nullptr;
        }
        _baseLevel = base;
        _rightToLeft = base & 1;
        error = U_ZERO_ERROR;
        ubrk_setText(_characters, text, length, &error);
        ubrk_first(_characters);
        error = U_ZERO_ERROR;
        ubrk_setText(_lineBreaks, text, length, &error);
        ubrk_first(_lineBreaks);
    }

    void shapeTo(std::int32_t position) {
        while (_shaped < position) shapeChunk();
    }

    // Shapes the next characters, up to a line-break opportunity a chunk on (or the end of a longer word);
    // a cluster that runs past it is shaped whole, which BoundedText keeps short.
    void shapeChunk() {
        const std::int32_t target = std::min(_length, _shaped + kChunk);
        std::int32_t end = _length;
        while (breakAt(_chunkBreak) >= 0 && breakAt(_chunkBreak) < target) ++_chunkBreak;
        if (breakAt(_chunkBreak) >= 0) end = std::min(breakAt(_chunkBreak), target + kChunk);
        hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
        const std::size_t firstRun = _runs.size();
        const std::int32_t chunkBegin = _shaped;
        std::int32_t begin = _shaped;
        auto add = [&](std::int32_t from, std::int32_t to, FontFaces::Face* face) {
            UChar32 c;
            U16_GET(_text, 0, from, _length, c);
            const hb_script_t script = hb_unicode_script(unicode, static_cast<hb_codepoint_t>(c));
            const UBiDiLevel level = _levels ? _levels[from] : _baseLevel;
            const bool anyScript =
                script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
            Run* last = _runs.size() > firstRun ? &_runs.back() : nullptr;
            if (last && last->face == face && last->level == level &&
                (anyScript || last->script == script || last->script == HB_SCRIPT_COMMON)) {
                if (!anyScript) last->script = script;
                last->end = to;
            } else {
                _runs.push_back({from, to, face, anyScript ? HB_SCRIPT_COMMON : script, level});
            }
        };
        while (begin < end) {
            std::int32_t after = ubrk_next(_characters);
            if (after == UBRK_DONE || after <= begin) after = _length;
            _graphemes.push_back(after);
            // A tab's room is the line's to give, up to its next stop.
            if (after == begin + 1 && _text[begin] == kTab) {
                _tabs.push_back(begin);
                _tabRooms.push_back(0);
            }
            const auto first = static_cast<std::size_t>(begin);
            const auto last = static_cast<std::size_t>(after);
            FontFaces::Face* face = _fonts.faceFor(_family, _text, first, last, isEmoji(_text, begin, after));
            if (!face || last - first <= 2 || _fonts.hasAll(*face, _text, first, last)) {
                add(begin, after, face);
            } else {
                // No face has the whole cluster: each character that its first's face lacks comes from a
                // face that has it, laid after it unattached rather than as a box.
                for (std::int32_t at = begin; at < after;) {
                    const std::int32_t from = at;
                    U16_FWD_1(_text, at, after);
                    const auto begun = static_cast<std::size_t>(from);
                    const auto ended = static_cast<std::size_t>(at);
                    add(from, at,
                        from == begin || _fonts.hasAll(*face, _text, begun, ended)
                            ? face
                            : _fonts.faceFor(_family, _text, begun, ended, false));
                }
            }
            begin = after;
        }
        _prefix.resize(static_cast<std::size_t>(begin) + 1, 0);
        for (std::size_t r = firstRun; r < _runs.size(); ++r) {
            Run& run = _runs[r];
            run.glyphBegin = _shapedGlyphs.size();
            shapeInto(_shapedGlyphs, _text, _length, run);
            run.glyphEnd = _shapedGlyphs.size();
            // Each cluster's advance at its first character.
            for (std::size_t g = run.glyphBegin; g < run.glyphEnd; ++g)
                _prefix[static_cast<std::size_t>(_shapedGlyphs[g].cluster) + 1] += _shapedGlyphs[g].advance;
        }
        for (std::int32_t i = chunkBegin; i < begin; ++i)
            _prefix[static_cast<std::size_t>(i) + 1] += _prefix[static_cast<std::size_t>(i)];
        _shaped = begin;
    }

    void shapeInto(std::vector<Shaped>& shaped, const char16_t* text, std::int32_t length, const Run& run) {
        hb_buffer_clear_contents(_buffer);
        hb_buffer_add_utf16(_buffer, reinterpret_cast<const std::uint16_t*>(text), length,
                            static_cast<unsigned>(run.begin), run.end - run.begin);
        // A tab stays in the text for the bidirectional algorithm, and is shaped as a space: blank, and
        // not default-ignorable, which a font's pair lookups would skip over to the next glyph that is not,
        // across a whole row of tabs each. Its room is the line's to give (see width), so its advance is
        // none here.
        unsigned count = 0;
        hb_glyph_info_t* characters = hb_buffer_get_glyph_infos(_buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            if (BoundedText::separatesSegments(static_cast<UChar32>(characters[i].codepoint)))
                characters[i].codepoint = u' ';
        }
        hb_buffer_set_direction(_buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(_buffer, run.script);
        hb_buffer_set_language(_buffer, hb_language_get_default());
        hb_buffer_set_flags(_buffer,
                            static_cast<hb_buffer_flags_t>((run.begin == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                           (run.end == length ? HB_BUFFER_FLAG_EOT : 0)));
        hb_font_t* font = run.face->hb;
        const int scale = _request.pixelSize * 64;
        int x = 0, y = 0;
        hb_font_get_scale(font, &x, &y);
        if (x != scale || y != scale) hb_font_set_scale(font, scale, scale);
        hb_shape(font, _buffer, nullptr, 0);
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(_buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(_buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            const auto cluster = static_cast<std::int32_t>(infos[i].cluster);
            const bool separator = BoundedText::separatesSegments(text[cluster]);
            shaped.push_back({run.face, infos[i].codepoint, cluster,
                              separator ? 0 : wholePixels(positions[i].x_advance),
                              separator ? 0 : positions[i].x_offset, separator ? 0 : positions[i].y_offset});
        }
    }

    // The ellipsis, shaped once a layout.
    const std::vector<Shaped>& ellipsis() {
        if (_ellipsisShaped) return _ellipsis;
        _ellipsisShaped = true;
        FontFaces::Face* face = _fonts.faceFor(_family, kEllipsis, 0, 1, false);
        if (!face) return _ellipsis;
        shapeInto(_ellipsis, kEllipsis, 1, {0, 1, face, HB_SCRIPT_COMMON, 0});
        for (const Shaped& glyph : _ellipsis) _ellipsisWidth += glyph.advance;
        return _ellipsis;
    }

    void place(const Shaped& glyph, std::int64_t& pen) {
        _out._glyphs.push_back({glyph.face, glyph.index, static_cast<float>((pen + glyph.dx) / 64.0),
                                static_cast<float>(glyph.dy / 64.0)});
        pen += glyph.advance;
    }

    // Adds the characters [begin, end) of the paragraph as a line, in visual order; a cut line that
    // truncates its tail loses characters from its end until "…" fits after them.
    void addLine(std::int32_t begin, std::int32_t end, bool cut) {
        shapeTo(end);
        Line line;
        line.begin = _out._glyphs.size();
        line.rightToLeft = _rightToLeft;
        line.cut = cut;
        const bool ends = cut && _request.truncatesTail && !ellipsis().empty();
        if (ends) {
            while (end > begin && (hangs(_text[end - 1]) ||
                                   (_maxWidth > 0 && width(begin, end) + _ellipsisWidth > _maxWidth)))
                end = *(std::lower_bound(_graphemes.begin(), _graphemes.end(), end) - 1);
        }
        setTabRooms(begin, end);
        std::int64_t pen = 0;
        if (ends && _rightToLeft) {
            for (const Shaped& glyph : _ellipsis) place(glyph, pen);
        }
        if (end > begin) {
            UErrorCode error = U_ZERO_ERROR;
            if (_bidi) ubidi_setLine(_paragraph, begin, end, _line, &error);
            const std::int32_t runs = _bidi && U_SUCCESS(error) ? ubidi_countRuns(_line, &error) : 1;
            for (std::int32_t i = 0; i < runs && U_SUCCESS(error); ++i) {
                std::int32_t start = 0, length = end - begin;
                const bool backwards = _bidi && ubidi_getVisualRun(_line, i, &start, &length) == UBIDI_RTL;
                placeRange(begin + start, begin + start + length, backwards, pen);
            }
        }
        if (ends && !_rightToLeft) {
            for (const Shaped& glyph : _ellipsis) place(glyph, pen);
        }
        line.end = _out._glyphs.size();
        line.width = pen / 64.0;
        _out._lines.push_back(line);
    }

    // Places the glyphs of the characters [begin, end), which read one way: right to left when
    // `backwards`, so their runs come last first.
    void placeRange(std::int32_t begin, std::int32_t end, bool backwards, std::int64_t& pen) {
        const auto first = std::upper_bound(_runs.begin(), _runs.end(), begin,
                                            [](std::int32_t at, const Run& run) { return at < run.end; });
        auto last = first;
        while (last != _runs.end() && last->begin < end) ++last;
        auto placeRun = [&](const Run& run) {
            // The run's tabs on the line take their room between the glyphs of the characters either
            // side of them, whatever HarfBuzz made of the tabs themselves (nothing that draws).
            const auto tabAt = [this](std::int32_t at) {
                return static_cast<std::size_t>(std::lower_bound(_tabs.begin(), _tabs.end(), at) -
                                                _tabs.begin());
            };
            const std::size_t firstTab = tabAt(std::max(begin, run.begin));
            const std::size_t endTab = tabAt(std::min(end, run.end));
            const bool rightToLeft = run.level & 1;
            std::size_t tab = rightToLeft ? endTab : firstTab;
            for (std::size_t g = run.glyphBegin; g < run.glyphEnd; ++g) {
                const Shaped& glyph = _shapedGlyphs[g];
                if (glyph.cluster < begin || glyph.cluster >= end) continue;
                // Left to right, the tabs before the glyph's characters; right to left, those after.
                if (rightToLeft) {
                    while (tab > firstTab && _tabs[tab - 1] > glyph.cluster) pen += _tabRooms[--tab];
                } else {
                    while (tab < endTab && _tabs[tab] < glyph.cluster) pen += _tabRooms[tab++];
                }
                place(glyph, pen);
            }
            for (; rightToLeft && tab > firstTab;) pen += _tabRooms[--tab];
            for (; !rightToLeft && tab < endTab; ++tab) pen += _tabRooms[tab];
        };
        if (backwards) {
            for (auto run = last; run != first;) placeRun(*--run);
        } else {
            for (auto run = first; run != last; ++run) placeRun(*run);
        }
    }

    FontFaces& _fonts;
    FontFaces::Family& _family;
    const Request& _request;
    TextLayout& _out;
    const std::int64_t _maxWidth;  // 26.6 pixels; 0: no bound
    const bool _wraps;
    const std::size_t _maxLines;
    const std::int64_t _tabInterval;  // 26.6 pixels

    UBiDi* _paragraph = nullptr;
    UBiDi* _line = nullptr;
    UBreakIterator* _characters = nullptr;
    UBreakIterator* _lineBreaks = nullptr;
    hb_buffer_t* _buffer = nullptr;

    // The paragraph being laid out, shaped up to `_shaped`.
    const char16_t* _text = nullptr;
    std::int32_t _length = 0;
    std::int32_t _shaped = 0;
    const UBiDiLevel* _levels = nullptr;
    UBiDiLevel _baseLevel = 0;
    bool _bidi = false;
    bool _rightToLeft = false;
    std::vector<Run> _runs;
    std::vector<Shaped> _shapedGlyphs;
    std::vector<std::int32_t> _graphemes;  // cluster boundaries found, from 0
    std::vector<std::int32_t> _breaks;     // line-break opportunities found, past 0
    bool _breaksDone = false;
    std::size_t _chunkBreak = 0;  // the break that ends the next chunk, or one before it
    // The advance of the characters before each; a tab's is none here (HarfBuzz gives it none), as its
    // room depends on where its line starts.
    std::vector<std::int64_t> _prefix;
    // The paragraph's tabs found, and the room each takes on the line last placed through it.
    std::vector<std::int32_t> _tabs;
    std::vector<std::int64_t> _tabRooms;
    // How far `width` has measured the line that starts at `begin`: to `at`, just past the tab before
    // `_tabs[tab]`, where the pen stood at `pen`. Only where the next measure starts from.
    struct Measured {
        std::int32_t begin = -1;
        std::int32_t at = 0;
        std::size_t tab = 0;
        std::int64_t pen = 0;
    };
    mutable Measured _measured;
    // The last run of characters found to hang, [begin, end).
    struct Hanging {
        std::int32_t begin = 0;
        std::int32_t end = 0;
    } _hanging;

    std::vector<Shaped> _ellipsis;
    std::int64_t _ellipsisWidth = 0;
    bool _ellipsisShaped = false;
};

double TextLayout::width() const {
    double widest = 0;
    for (const Line& line : _lines) widest = std::max(widest, line.width);
    return widest;
}

bool TextLayout::lineMetrics(FontFaces& fonts, const Font& font, int pixelSize, double& ascender,
                             double& lineHeight) {
    FontFaces::Family& family = fonts.family(font);
    if (!family.face || pixelSize <= 0 || !fonts.sizeForDrawing(*family.face, pixelSize)) return false;
    const FT_Size_Metrics& metrics = family.face->ft->size->metrics;
    ascender = metrics.ascender / 64.0 * family.face->bitmapScale;
    lineHeight = metrics.height / 64.0 * family.face->bitmapScale;
    return lineHeight > 0;
}

std::shared_ptr<const TextLayout> TextLayout::make(FontFaces& fonts, std::string_view text,
                                                   const Request& request) {
    double ascender = 0, lineHeight = 0;
    if (!lineMetrics(fonts, request.font, request.pixelSize, ascender, lineHeight)) return nullptr;
    FontFaces::Family& family = fonts.family(request.font);

    // A box holds no more characters that take room in a line than its width in pixels.
    const double width = request.maxWidth > 0 ? std::min(request.maxWidth, kMaxSide) : kMaxSide;
    const auto perLine = static_cast<std::size_t>(std::ceil(width));
    const std::size_t mostLines = std::max<std::size_t>(1, static_cast<std::size_t>(kMaxSide / lineHeight));
    BoundedText::Limits limits;
    limits.paragraphs = request.maxLines > 0 ? std::min(request.maxLines, mostLines) : mostLines;
    if (request.wraps && request.maxWidth > 0) {
        limits.places = limits.paragraphs * perLine + 1;
    } else {
        limits.placesPerParagraph = perLine + 1;
    }

    auto layout = std::make_shared<TextLayout>();
    layout->_pixelSize = request.pixelSize;
    layout->_ascender = ascender;
    layout->_lineHeight = lineHeight;
    Builder builder(fonts, family, request, *layout, limits.paragraphs);
    if (!builder.ready()) {
        log("host: ICU cannot lay text out");
        return nullptr;
    }
    const BoundedText bounded(text, limits);
    layout->_glyphs.reserve(std::min(bounded.text().size(), kFirstGlyphs));
    builder.layOut(bounded);
    // Kept for drawing again: no more room than its glyphs take.
    if (layout->_glyphs.capacity() > 2 * layout->_glyphs.size()) layout->_glyphs.shrink_to_fit();
    return layout;
}

}  // namespace host
