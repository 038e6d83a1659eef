#include "tools/devtools/DevToolsKey.h"

#include "browser/Browser.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace tools {

DevToolsKey::DevToolsKey(std::function<void()> toggle, QObject *parent) : QObject(parent), m_toggle(std::move(toggle))
{
    QCoreApplication::instance()->installEventFilter(this);
}

DevToolsKey::~DevToolsKey()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool DevToolsKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only widgets: the window that first receives the key passes it on to its widget. The page's own
    // input widget hands the key to the page, which returns it if it leaves it.
    if (key->key() != Qt::Key_F12 || !watched->isWidgetType() || browser::Browser::isPageInputWidget(watched))
        return false;
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
        QMetaObject::invokeMethod(
            this, [this] { m_toggle(); }, Qt::QueuedConnection);
    return true;
}

} // namespace tools
