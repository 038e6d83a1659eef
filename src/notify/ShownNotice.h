#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace notify {

// A notice that became a pop-up, as the tray's list and a click on it need it.
struct ShownNotice {
    QDateTime at;
    QString title;
    QString text;
    QString id;
    // The page's notice as a JSON object, with the identifier added: the detail of its click event.
    QString clickDetail;
    // The main page's document that logged it; 0 when another page did.
    quint64 document = 0;
    // The web notification it shows; 0 for a console notice.
    quint64 webNotification = 0;
};

} // namespace notify
