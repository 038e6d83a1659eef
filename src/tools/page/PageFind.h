#pragma once

#include <QObject>
#include <QPointer>

class QWebEnginePage;
class QWidget;

namespace tools {

class FindWindow;

// "Find text..." on the main page: one find window, made at its first showing.
class PageFind : public QObject {
    Q_OBJECT
public:
    explicit PageFind(QWidget *window, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);

    void showFindWindow();
    FindWindow *findWindow() const;

private:
    QWidget *m_window;
    QPointer<QWebEnginePage> m_page;
    mutable QPointer<FindWindow> m_find;
};

} // namespace tools
