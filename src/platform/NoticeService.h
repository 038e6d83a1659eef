#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

// Notices shown by the desktop's notification service instead of the program's own pop-ups. A notice is
// known by the program's identifier; "-1" names them all.
class NoticeService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the notice, or replaces the one shown under the same identifier. It goes after displayMs;
    // -1 keeps it until it is closed. actions: the titles of buttons of its own, besides the click.
    virtual void show(const QString &id, const QString &title, const QString &text, int displayMs,
                      const QStringList &actions = {}) = 0;
    virtual void close(const QString &id) = 0;
    // Whether the notice is shown (or on its way to the service).
    virtual bool isShown(const QString &id) const = 0;

Q_SIGNALS:
    // The user clicked the notice.
    void clicked(const QString &id);
    // The user clicked the notice's action of this index.
    void actionClicked(const QString &id, int action);
    // The notice has gone, however it went.
    void closed(const QString &id);
};

} // namespace platform
