#pragma once

#include <QIcon>
#include <QObject>
#include <QStringList>
#include <QSystemTrayIcon>

class QMenu;
class QAction;

namespace app {

// What the tray needs of the main window.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual void showProgram() = 0;
    virtual void openSettingsDialog() = 0;
    virtual void requestExit() = 0;
};

// The tray icon with its menu: the way back to the hidden window and the only way to end the program.
class Tray : public QObject {
    Q_OBJECT
public:
    Tray(TrayHost *host, QObject *parent = nullptr);

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *menu() const { return m_menu; }
    QMenu *recentMenu() const { return m_recentMenu; }

    // Missed notices: the badge on the bell and the hint "Velmora Alarm — N yeni bildirim".
    void setMissedCount(int count);
    int missedCount() const { return m_missedCount; }
    // The entries of "Son bildirimler", newest first.
    void setRecentNotices(const QStringList &labels);

    void onDoubleClick();
    void onSettings();
    void onShow();
    void onExit();

    static QIcon programIcon();
    static QString hint(int missedCount);

Q_SIGNALS:
    // The entry at index of "Son bildirimler" was chosen.
    void recentNoticeChosen(int index);

private:
    TrayHost *m_host;
    QSystemTrayIcon *m_trayIcon;
    QMenu *m_menu;
    QMenu *m_recentMenu;
    QIcon m_bell;
    int m_missedCount = 0;
};

} // namespace app
