#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Notices shown by the desktop's notification service instead of the program's own pop-ups. A notice is
// known by the program's identifier; "-1" names them all.
class NoticeService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the notice, or replaces the one shown under the same identifier. It goes after displayMs;
    // -1 keeps it until it is closed.
    virtual void show(const QString &id, const QString &title, const QString &text, int displayMs) = 0;
    virtual void close(const QString &id) = 0;
    // Whether the notice is shown (or on its way to the service).
    virtual bool isShown(const QString &id) const = 0;

Q_SIGNALS:
    // The user clicked the notice.
    void clicked(const QString &id);
    // The notice has gone, however it went.
    void closed(const QString &id);
};

} // namespace platform
