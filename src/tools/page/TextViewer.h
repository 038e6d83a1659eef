#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace tools {

// "Simple text viewer": read-only lines in a fixed 694 × 572 dialog with both scroll bars, centred on the
// screen, shown modally (without blocking the caller).
class TextViewer : public QDialog {
    Q_OBJECT
public:
    explicit TextViewer(QWidget *parent = nullptr);

    // Replaces the text with lines and shows the viewer.
    void showLines(const QStringList &lines);
    QStringList lines() const;

private:
    QPlainTextEdit *m_text;
};

} // namespace tools
