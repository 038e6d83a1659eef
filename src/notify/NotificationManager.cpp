#include "notify/NotificationManager.h"

#include "notify/NoticeServiceManager.h"
#include "notify/PopupManager.h"
#include "platform/Desktop.h"
#include "platform/NoticeService.h"

#include <QApplication>
#include <QKeyEvent>

namespace notify {

NotificationManager *NotificationManager::create(platform::Desktop &desktop, QObject *owner)
{
    if (platform::NoticeService *service = desktop.createNoticeService(nullptr))
        return new NoticeServiceManager(desktop, service, owner);
    return new PopupManager(desktop, owner);
}

void NotificationManager::installKeys()
{
    // The pop-ups never take the focus: the program's own windows reach them. A filter on the application
    // sees the keys of every window before its widgets do, where a shortcut would be blocked by a modal
    // dialog.
    qApp->installEventFilter(this);
}

bool NotificationManager::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the window first, then its widgets: it is taken once, at the first widget.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::ShiftModifier))
        return QObject::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openNewest();
        break;
    case Qt::Key_Backspace:
        closeNewest();
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    event->accept();
    return true;
}

} // namespace notify
