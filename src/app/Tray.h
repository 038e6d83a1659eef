#pragma once

#include <QObject>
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

    void onDoubleClick();
    void onSettings();
    void onShow();
    void onExit();

    static QIcon programIcon();

private:
    TrayHost *m_host;
    QSystemTrayIcon *m_trayIcon;
    QMenu *m_menu;
};

} // namespace app
