#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace tools {

// "Find Text": a small tool window that searches the page for the box's text, forwards (right arrow) or
// backwards (left arrow). Each showing starts with an empty box; closing it ends the search and takes
// the highlight away.
class FindWindow : public QWidget {
    Q_OBJECT
public:
    // find(text, backward) searches; find with an empty text stops searching.
    using Find = std::function<void(const QString &text, bool backward)>;
    explicit FindWindow(Find find, QWidget *parent = nullptr);

    // Shows the window (centred on the screen the first time) or brings it to the front.
    void showWindow();

    QLineEdit *edit() const { return m_edit; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Find m_find;
    QLineEdit *m_edit;
    QToolButton *m_previous;
    QToolButton *m_next;
    bool m_placed = false;
};

} // namespace tools
