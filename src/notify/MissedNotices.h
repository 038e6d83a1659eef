#pragma once

#include "notify/ShownNotice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace platform {
class Desktop;
}

namespace notify {

// What the user has not seen: a notice shown while the main window is hidden or not in front counts
// as missed until the window comes forward (by any way) or its pop-up is clicked. Also keeps the last
// notices for the tray's list. Memory only.
class MissedNotices : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRecent = 10;

    MissedNotices(platform::Desktop &desktop, QWidget *window, QObject *parent = nullptr);

    void add(const ShownNotice &notice);
    // The pop-up with this identifier was clicked.
    void clicked(const QString &id);
    // The window is in front: nothing is missed any more.
    void seen();

    int count() const { return int(m_missed.size()); }
    // The last notices, newest first.
    const QList<ShownNotice> &recent() const { return m_recent; }
    // "HH:MM  title — text" for the tray's list, on one line.
    static QString label(const ShownNotice &notice);
    QStringList labels() const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inFront() const;

    platform::Desktop &m_desktop;
    QPointer<QWidget> m_window;
    QStringList m_missed; // identifiers, one per missed pop-up
    QList<ShownNotice> m_recent;
};

} // namespace notify
