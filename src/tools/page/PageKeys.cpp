#include "tools/page/PageKeys.h"

#include "browser/Browser.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tools {

PageKeys::PageKeys(browser::Browser *browser, QObject *parent) : QObject(parent), m_browser(browser)
{
    QCoreApplication::instance()->installEventFilter(this);
}

PageKeys::~PageKeys()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool PageKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    auto *widget = static_cast<QWidget *>(watched);
    // Esc in full screen is the browser's before the page's, as in Chrome: a page that takes Esc for
    // itself (a player, a dialog of its own) or a renderer that never answers cannot keep the user there.
    const QWidget *mainView = m_browser ? browser::Browser::viewOf(m_browser->mainPage()) : nullptr;
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && mainView && m_browser->isFullScreen() &&
        widget->window() == mainView->window()) {
        m_browser->exitFullScreen();
        return true;
    }
    if (browser::Browser::isPageInputWidget(watched)) return false;
    const bool reload = (key->key() == Qt::Key_F5 && modifiers == Qt::NoModifier) ||
                        (key->key() == Qt::Key_R && modifiers == Qt::ControlModifier);
    if (reload && !key->isAutoRepeat()) return browser::Browser::reloadPageIn(widget->window());
    return false;
}

} // namespace tools
