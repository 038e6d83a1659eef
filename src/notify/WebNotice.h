#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

namespace notify {

// A page's web notification, as the notice bridge shows it.
struct WebNotice {
    // Names the notification for its click and its close.
    quint64 key = 0;
    QString title{};
    QString body{};
    // Empty when the page gave none.
    QString tag{};
    bool silent = false;
    // It stays until the user opens or closes it.
    bool requireInteraction = false;
    QImage icon{};
    // The titles of its actions, in order.
    QStringList actions{};
    // The window that comes forward when it is clicked; null: the main window.
    QPointer<QWidget> window{};
};

} // namespace notify
