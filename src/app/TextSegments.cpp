#include "app/TextSegments.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace app {
namespace {

// The segments' edges, in order: 0, the boundaries inside the text, its length.
QList<int> edges(const QString &text, QAccessible::TextBoundaryType boundary)
{
    const int length = int(text.size());
    QList<int> result{0};
    const auto finderType = [&]() -> std::optional<QTextBoundaryFinder::BoundaryType> {
        switch (boundary) {
        case QAccessible::CharBoundary:
            return QTextBoundaryFinder::Grapheme;
        case QAccessible::WordBoundary:
            return QTextBoundaryFinder::Word;
        case QAccessible::SentenceBoundary:
            return QTextBoundaryFinder::Sentence;
        default:
            return std::nullopt;
        }
    }();
    if (finderType) {
        QTextBoundaryFinder finder(*finderType, text);
        for (qsizetype p = finder.toNextBoundary(); p > result.last() && p < length; p = finder.toNextBoundary()) {
            // Words and the spaces or signs between them are segments of their own, as Qt counts them.
            if (boundary != QAccessible::WordBoundary ||
                (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)))
                result.append(int(p));
        }
    } else if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
        // A line (and in a single-line field a paragraph) ends after its line feed.
        for (qsizetype p = text.indexOf(u'\n'); p >= 0 && p + 1 < length; p = text.indexOf(u'\n', p + 1))
            result.append(int(p + 1));
    }
    if (length > 0) result.append(length);
    return result;
}

} // namespace

QString TextSegments::segment(const QString &text, int offset, QAccessible::TextBoundaryType boundary, Place place,
                              int *startOffset, int *endOffset)
{
    const int length = int(text.size());
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > length) return {};
    const QList<int> e = edges(text, boundary);
    const int count = int(e.size()) - 1;
    // The segment holding offset; at the end the last one, except for characters: none is there.
    int index = int(std::upper_bound(e.cbegin(), e.cend(), offset) - e.cbegin()) - 1;
    if (offset == length && boundary != QAccessible::CharBoundary) index = count - 1;
    const int wanted = index + int(place);
    if (wanted < 0 || wanted >= count) {
        *startOffset = *endOffset = wanted < 0 ? 0 : length;
        return {};
    }
    *startOffset = e.at(wanted);
    *endOffset = e.at(wanted + 1);
    return text.mid(*startOffset, *endOffset - *startOffset);
}

} // namespace app
