// The layout of atlas-drawn label text: lines broken at line feeds and, within a maximum width, between
// words or letters; the letters' places, the lines' widths, the label's size and the alignment offsets.
#include "base/Director.h"
#include "base/StringUtils.h"
#include "text/Label.h"

namespace fern {

// Counts UTF-16 units, so a character outside the basic plane counts as two. The letter indices
// used by the layout and by getLetter count the same way.
int Label::getStringLength() {
    _lengthOfString = static_cast<int>(_utf16Text.length());
    return _lengthOfString;
}

// Adds at most one record, so the letters have to be recorded in order with no index left out.
// Recording an index again overwrites it, which the wrap relies on when it moves a unit to the
// next line.
void Label::recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex) {
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.emplace_back();
    LetterInfo& info = _lettersInfo[letterIndex];
    info.lineIndex = lineIndex;
    info.utf16Char = utf16Char;
    info.valid = letterDefinition(utf16Char).valid;
    info.positionX = point.x;
    info.positionY = point.y;
}

// Keeps a record for a character that draws nothing, so that _lettersInfo stays in step with the
// text. The line and position are not set, so they may be read only where valid is true.
void Label::recordPlaceholderInfo(int letterIndex, char16_t utf16Char) {
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.emplace_back();
    _lettersInfo[letterIndex].utf16Char = utf16Char;
    _lettersInfo[letterIndex].valid = false;
}

// Counts the letters that have to stay together from startIndex, which must lie inside the text.
// In "ab cd" the units are "ab", the space and "cd", of 2, 1 and 2 letters. A CJK character is a
// unit of its own, so a line can break on either side of it.
int Label::getFirstWordLen(const std::u16string& utf16Text, int startIndex, int textLen) const {
    const char16_t first = utf16Text[startIndex];
    if (isCJKUnicode(first) || isUnicodeSpace(first) || first == u'\n') return 1;
    int length = 1;
    for (int index = startIndex + 1; index < textLen; ++index) {
        const char16_t c = utf16Text[index];
        if (c == u'\n' || isUnicodeSpace(c) || isCJKUnicode(c)) break;
        ++length;
    }
    return length;
}

// Lines break at line feeds and, within the maximum width, before a unit that does not fit on a line it
// does not start; `unitLength(index, textLen)` is the break rule: how many letters from `index` move to the
// next line together (a word, or one letter). A unit wider than the maximum stays on the line it starts.
template <class UnitLength>
bool Label::multilineTextWrap(UnitLength&& unitLength) {
    // The line widths are only appended below, so _linesWidth has to be empty on entry, or
    // computeAlignmentOffset would count old lines too. Records left from a longer text are not
    // removed either; _lengthOfString marks where the current ones end.
    const int textLen = getStringLength();
    const float contentScaleFactor = Director::getInstance()->getContentScaleFactor();
    // The pen moves in pixels, and positions are divided by the scale factor when stored. The line
    // height is already in pixels, while the spacing is in points and is scaled up here.
    const float lineStep = _lineHeight + _lineSpacing * contentScaleFactor;
    int lineIndex = 0;
    float nextUnitX = 0;
    float nextUnitY = 0;
    float lineRightEdge = 0;
    float longestLine = 0;
    float highestY = 0;
    float lowestY = 0;

    for (int index = 0; index < textLen;) {
        const char16_t character = _utf16Text[index];
        if (character == u'\n') {
            _linesWidth.push_back(lineRightEdge);
            lineRightEdge = 0;
            ++lineIndex;
            nextUnitX = 0;
            nextUnitY -= lineStep;
            recordPlaceholderInfo(index, character);
            ++index;
            continue;
        }

        const int length = unitLength(index, textLen);
        // The unit is measured in copies. They reach the line's values only once the whole unit
        // fits, so an attempt given up halfway leaves no trace in the extents.
        float unitHighestY = highestY;
        float unitLowestY = lowestY;
        float unitRight = lineRightEdge;
        float letterPenX = nextUnitX;
        bool movedToNextLine = false;
        for (int letterIndex = index; letterIndex < index + length; ++letterIndex) {
            const char16_t c = _utf16Text[letterIndex];
            if (c == u'\r') {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            const FontLetterDefinition& definition = letterDefinition(c);
            if (!definition.valid) {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            // With a scale factor of 2, a pen at 40 and an offset of 4 give a letter at 22 points;
            // a width of 10 puts its right edge at 32, which is what is compared with the maximum.
            const float letterX = (letterPenX + definition.offsetX) / contentScaleFactor;
            // A unit at the start of a line is never moved. After a move nextUnitX is 0, so the
            // same unit cannot be moved twice and the loop is sure to advance.
            if (_maxLineWidth > 0 && nextUnitX > 0 && letterX + definition.width > _maxLineWidth) {
                // The whole unit is laid out again on the next line.
                _linesWidth.push_back(lineRightEdge);
                lineRightEdge = 0;
                ++lineIndex;
                nextUnitX = 0;
                nextUnitY -= lineStep;
                movedToNextLine = true;
                break;
            }
            const float letterY = (nextUnitY - definition.offsetY) / contentScaleFactor;
            recordLetterInfo(Vec2(letterX, letterY), c, letterIndex, lineIndex);
            // The kerning at an index belongs in front of that letter, so the next letter's value
            // is added here; the last letter has none to add.
            if (_horizontalKernings && letterIndex < textLen - 1)
                letterPenX += _horizontalKernings[letterIndex + 1];
            letterPenX += definition.xAdvance + _additionalKerning;
            unitRight = letterX + definition.width;
            unitHighestY = std::max(unitHighestY, letterY);
            unitLowestY = std::min(unitLowestY, letterY - definition.height);
        }
        // The index has not advanced, so the next turn places the same unit again from the start
        // of the new line.
        if (movedToNextLine) continue;

        nextUnitX = letterPenX;
        lineRightEdge = unitRight;
        highestY = std::max(highestY, unitHighestY);
        lowestY = std::min(lowestY, unitLowestY);
        longestLine = std::max(longestLine, lineRightEdge);
        index += length;
    }
    finishLayout(lineIndex, lineRightEdge, longestLine, highestY, lowestY);
    return true;
}

bool Label::multilineTextWrapByWord() {
    return multilineTextWrap(
        [this](int index, int textLen) { return getFirstWordLen(_utf16Text, index, textLen); });
}

bool Label::multilineTextWrapByChar() {
    return multilineTextWrap([](int, int) { return 1; });
}

// Closes the last line and derives the sizes. Each line break has pushed one width, so this push
// brings _linesWidth to one entry per line, even for an empty text. A label width or height of
// zero or less means that side follows the text.
void Label::finishLayout(int lineIndex, float lineRightEdge, float longestLine, float highestY,
                         float lowestY) {
    _linesWidth.push_back(lineRightEdge);
    _numberOfLines = lineIndex + 1;
    const float contentScaleFactor = Director::getInstance()->getContentScaleFactor();
    // Spacing counts only between lines: 3 lines of 40 pixels at a scale factor of 2, with a
    // spacing of 5, give 60 + 10 = 70 points.
    _textDesiredHeight = _numberOfLines * _lineHeight / contentScaleFactor;
    if (_numberOfLines > 1) _textDesiredHeight += (_numberOfLines - 1) * _lineSpacing;

    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0) contentSize.width = longestLine;
    if (_labelHeight <= 0) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0;
    // Glyphs can reach beyond the box of their lines, and the tailored edges widen to take them
    // in: with a desired height of 70 and a lowest point of -74, the bottom edge becomes -4.
    if (highestY > 0) _tailoredTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight) _tailoredBottomY = _textDesiredHeight + lowestY;
}

// Runs after finishLayout, whose content size, line count and text height it reads. In a label 200
// wide, a line of 150 is shifted by 25 when centred and by 50 when aligned right.
void Label::computeAlignmentOffset() {
    _linesOffsetX.clear();
    switch (_hAlignment) {
        case TextHAlignment::LEFT:
            _linesOffsetX.assign(_numberOfLines, 0);
            break;
        case TextHAlignment::CENTER:
            for (float lineWidth : _linesWidth)
                _linesOffsetX.push_back((_contentSize.width - lineWidth) / 2.0f);
            break;
        case TextHAlignment::RIGHT:
            for (float lineWidth : _linesWidth) _linesOffsetX.push_back(_contentSize.width - lineWidth);
            break;
    }
    // Letters lie at or below zero as laid out, so this offset is the height at which the text's
    // top sits. In a label 100 high with text of 70, it is 100 for the top, 85 for the centre,
    // which leaves 15 on each side, and 70 for the bottom.
    switch (_vAlignment) {
        case TextVAlignment::TOP:
            _letterOffsetY = _contentSize.height;
            break;
        case TextVAlignment::CENTER:
            _letterOffsetY = (_contentSize.height + _textDesiredHeight) / 2.0f;
            break;
        case TextVAlignment::BOTTOM:
            _letterOffsetY = _textDesiredHeight;
            break;
    }
}

}  // namespace fern
