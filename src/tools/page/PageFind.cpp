/*
 * Runs text searches on the page attached last. The find window's callback reads m_page at each
 * search, so attaching another page redirects a window that already exists.
 */
#include "tools/page/PageFind.h"

#include "tools/page/FindWindow.h"

#include <QWebEnginePage>

namespace tools {

PageFind::PageFind(QWidget *window, QObject *parent) : QObject(parent), m_window(window) {}

FindWindow *PageFind::findWindow() const
{
    if (!m_find) {
        m_find = new FindWindow(
            [this](const QString &text, bool backward) {
                // The page can go while the find window stays open.
                if (!m_page) return;
                m_page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
            },
            m_window);
    }
    return m_find;
}

void PageFind::showFindWindow()
{
    findWindow()->showWindow();
}

void PageFind::attach(QWebEnginePage *page)
{
    m_page = page;
}

} // namespace tools
