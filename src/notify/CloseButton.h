#pragma once

#include <QAbstractButton>
#include <QImage>

namespace notify {

// The close image of a pop-up: a red-orange square with rounded corners and a cross cut out of it,
// drawn at the screen's own resolution, with a few pixels of target around it. A named button
// ("Kapat") for the keyboard's and assistive tools' sake.
class CloseButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int GlyphSize = 11;
    static constexpr int Margin = 4;

    explicit CloseButton(QWidget *parent = nullptr);

    // The glyph for a screen of devicePixelRatio, GlyphSize logical pixels square.
    static QImage glyph(qreal devicePixelRatio = 1.0);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace notify
