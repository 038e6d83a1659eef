#pragma once

#include <QAccessible>
#include <QString>

namespace app {

// The pieces of a text that assistive tools step through (characters, words, sentences, lines), found
// without Qt 6.4's QAccessibleTextInterface defaults, which spin for ever on a word or sentence asked for
// at the end of a text: every step moves forward, so each question ends.
class TextSegments {
public:
    enum class Place { Before = -1, At = 0, After = 1 };

    // The segment of boundary's kind at offset, or the one before or after it, with its start and end.
    // The end of the text belongs to its last word, sentence or line (a screen reader asks there for the
    // word it has just read); at the end there is no character. Where there is no such segment the text
    // is empty and both offsets are where it would have been; an offset outside the text gives -1.
    static QString segment(const QString &text, int offset, QAccessible::TextBoundaryType boundary, Place place,
                           int *startOffset, int *endOffset);
};

} // namespace app
