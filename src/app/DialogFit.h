#pragma once

#include <QObject>

class QDialog;

namespace app {

// Every dialog of the program on the screen's available area, at any scale (a small laptop with large
// text): a dialog whose content cannot shrink that far scrolls, its row of buttons below the scrolled
// part and visible; a dialog that fits is only kept inside the area. Installed once on the application,
// it sees each dialog as it is shown, those of Qt (message boxes) too.
class DialogFit : public QObject {
    Q_OBJECT
public:
    explicit DialogFit(QObject *parent = nullptr);

    static void fit(QDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace app
