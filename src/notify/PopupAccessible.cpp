#include "notify/PopupAccessible.h"

#include "notify/NotificationWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace notify {

namespace {

// A pop-up as assistive tools see it. It has no description: Orca 43 speaks a notification as its role, its
// name, then its showing labels (those named otherwise than it) or its description, and operators heard the
// text twice while the description repeated the text's label.
class PopupAccessible final : public QAccessibleWidget {
public:
    explicit PopupAccessible(NotificationWindow *window) : QAccessibleWidget(window, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *window = static_cast<const NotificationWindow *>(widget());
        if (t == QAccessible::Name) return window->notice().title;
        if (t == QAccessible::Description) return {};
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            QMetaObject::invokeMethod(static_cast<NotificationWindow *>(widget()), &NotificationWindow::onTextClicked,
                                      Qt::QueuedConnection);
    }
};

QAccessibleInterface *popupAccessible(const QString &, QObject *object)
{
    auto *window = qobject_cast<NotificationWindow *>(object);
    return window ? new PopupAccessible(window) : nullptr;
}

} // namespace

void installPopupAccessible()
{
    static const bool installed = (QAccessible::installFactory(&popupAccessible), true);
    Q_UNUSED(installed);
}

} // namespace notify
