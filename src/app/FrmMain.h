#pragma once

#include "app/MainTray.h"
#include "notify/NotifyBridge.h"
#include "popups/IPopupHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <array>

class QLabel;
class TAsNotify;
class QWebEnginePage;

namespace browser {
class Browser;
class BrowserPage;
class Runtime;
} // namespace browser
namespace platform {
class GlobalHotKey;
class SessionEnd;
} // namespace platform
class QToolButton;
class TCertificatePrompts;
class TMediaPrompts;
class TFileDialogs;
class TLoadStatus;
class TPopupRouter;
class TDownloads;

// Set once the user (or the end of the session) has asked the program to end; never cleared.
extern bool ProgramCloseRequested;

// The main window: hosts the web application, owns the notification pop-ups, hides on close, and
// ends the program in order once ProgramCloseRequested is set.
class TFrmMain : public QMainWindow, public INotifyHost, public ITrayHost, public IPopupHost {
    Q_OBJECT
public:
    explicit TFrmMain(browser::Runtime *runtime, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // INotifyHost
    bool NotifyHostClosing() const override { return FClosing || ProgramCloseRequested; }
    QString NotifyHostCaption() const override { return windowTitle(); }
    QUrl NotifyHostPageUrl() const override;
    void DskShowProgram() override;

    // ITrayHost
    void OpenSettingsDialog() override;

    void DskNotify(const QString &ATitle, const QString &AMessage, const QString &AId, int ATime);
    void DskSoundPlay();
    void ShowStatusText(const QString &text) override;

    // IPopupHost
    QWidget *HostWindow() override { return this; }
    QSize HostClientSize() const override { return size(); }
    QWebEngineProfile *HostProfile() const override;
    bool HostClosing() const override { return FClosing; }
    bool HostClosingChildren() const override { return FClosingChildren; }
    void HostCloseAgain() override;
    void AdoptPage(browser::BrowserPage *page) override;

    TPopupRouter *PopupRouter() const { return m_router; }
    TDownloads *Downloads() const { return m_downloads; }
    TLoadStatus *LoadStatus() const { return m_loadStatus; }

    // Frees the browsers at once (after the event loop, before the web engine's profile goes).
    void ReleaseBrowsers();

    // Asks the program to end, as the tray's "Kapat" does: the shutdown sequence runs from the
    // window's next close.
    void RequestProgramClose() override;
    // Saves the letter chosen in the open settings dialog and registers the hot key anew.
    bool AyarKaydet();
    void WMHotKey();
    void JvCaptionButton1Click();
    void JvCaptionButton2Click();
    void JvCaptionButton3Click();
    TMainTray *Tray() const { return m_tray; }
    platform::GlobalHotKey *HotKey() const { return m_hotKey; }
    // The end of the session or a termination signal.
    void WMQueryEndSession();

    browser::Browser *Chromium1() const { return m_chromium1; }
    TAsNotify *AsNotify1() const { return m_asNotify1; }
    TNotifyBridge *NotifyBridge() const { return m_bridge; }
    QUrl DefaultUrl() const { return m_defaultUrl; }
    QString StatusText(int panel) const;

    // The web application's home address: the setting PROGRAM_ANASAYFA (a host name or an address)
    // or the bundled demo application.
    static QUrl HomeAddress();
    static QUrl HomeAddressFrom(const QString &setting);

    bool FCanClose = false;
    bool FClosing = false;
    bool FClosingChildren = false;
    QString FShutdownReason;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool &CanClose);
    void FormClose(QCloseEvent *event);
    void FormDestroy();
    void Chromium1AfterCreated(QWebEnginePage *page);
    void BrowserCreatedMsg();
    void Chromium1BeforeClose();
    void FinishWhenPopupsGone();
    void Chromium1TitleChange();
    void RegisterProgramHotKey(const QString &letter);
    void CreateCaptionButtons();

    // Hooks for the windows that later parts of the program open.
    int GetPopupChildCount() const;
    void ClosePopupChildren();
    bool DevToolsVisible() const { return false; }
    void CloseDevToolsPanel() {}

    browser::Runtime *m_runtime;
    browser::Browser *m_chromium1 = nullptr;
    QPointer<QWidget> CEFWindowParent1;
    QWidget *NavControlPnl = nullptr;
    TAsNotify *m_asNotify1 = nullptr;
    TNotifyBridge *m_bridge = nullptr;
    platform::SessionEnd *m_sessionEnd = nullptr;
    platform::GlobalHotKey *m_hotKey = nullptr;
    TMainTray *m_tray = nullptr;
    TMediaPrompts *m_mediaPrompts = nullptr;
    TCertificatePrompts *m_certificatePrompts = nullptr;
    TFileDialogs *m_fileDialogs = nullptr;
    TLoadStatus *m_loadStatus = nullptr;
    TPopupRouter *m_router = nullptr;
    TDownloads *m_downloads = nullptr;
    std::array<QLabel *, 5> m_statusPanels{};
    QUrl m_defaultUrl;
    bool m_waitingForPopups = false;
};
