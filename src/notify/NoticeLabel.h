#pragma once

#include <QLabel>
#include <QStringList>

namespace notify {

// A pop-up's title or message: wrapped plain text that ends with "…" where it does not fit, drawn
// with room above its first line for the accents of capital letters ("İ", "Ğ"), which reach above
// the font's ascent. Its text() stays the whole text, for assistive tools.
class NoticeLabel : public QLabel {
    Q_OBJECT
public:
    explicit NoticeLabel(QWidget *parent = nullptr);

    // Room above the first line for the font's tallest letters.
    static int accentRoom(const QFont &font);
    // The lines text takes at width with this font, at most maxLines; the last ends with "…" when
    // text had more.
    static QStringList fitLines(const QString &text, const QFont &font, int width, int maxLines);

    // The lines shown in the label's present size.
    QStringList shownLines() const;
    // The height the text takes at width, within maxHeight.
    int heightFor(int width, int maxHeight) const;
    // The height of lines lines of the label's font, with the room for accents.
    int heightOfLines(int lines) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int maxLines(int height) const;
};

} // namespace notify
