#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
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
    // A customer's notice (kinds 2 and 3) that played the sound as it came: it may ring again.
    bool ringing = false;
    // Opened: its pop-up or its entry of the tray's list was clicked.
    bool handled = false;
    // The main window was in front since it came (or as it came).
    bool seen = false;
    // The window that comes forward when it is clicked (that of the page that showed it); null: the main window.
    QPointer<QWidget> window{};
};

} // namespace notify
