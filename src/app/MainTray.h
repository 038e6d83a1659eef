#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QMenu;
class QAction;

// What the tray needs of the main window.
class ITrayHost {
public:
    virtual ~ITrayHost() = default;
    virtual void DskShowProgram() = 0;
    virtual void OpenSettingsDialog() = 0;
    virtual void RequestProgramClose() = 0;
};

// The tray icon with its menu: the way back to the hidden window and the only way to end the program.
class TMainTray : public QObject {
    Q_OBJECT
public:
    TMainTray(ITrayHost *host, QObject *parent = nullptr);

    QSystemTrayIcon *TrayIcon1() const { return m_trayIcon1; }
    QMenu *PmTray() const { return m_pmTray; }

    void TrayIcon1DblClick();
    void MnuAyarClick();
    void MnuGosterClick();
    void MnuProgramKapatClick();

    static QIcon ProgramIcon();

private:
    ITrayHost *m_host;
    QSystemTrayIcon *m_trayIcon1;
    QMenu *m_pmTray;
};
