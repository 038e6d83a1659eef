#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class QComboBox;
class QMainWindow;
class QPushButton;
class QStatusBar;
class QWebEngineFullScreenRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWidget;

namespace browser {
class DevToolsChannel;
}

// How the main page loads, shown in the main window: the navigation bar's buttons and address list,
// the status bar's texts, failed loads as an error page, and full-screen mode.
class TLoadStatus : public QObject {
    Q_OBJECT
public:
    struct Host {
        QMainWindow *window = nullptr;
        QWidget *navControlPnl = nullptr; // filled with the bar's controls here
        QStatusBar *statusBar = nullptr;
        std::function<void(int panel, const QString &text)> setPanel;
        std::function<bool()> closing; // FClosing
    };
    TLoadStatus(Host host, QObject *parent = nullptr);

    // The main page of the main window; the channel (when given) reports the sub-frames' load ends and
    // failures, which the engine does not report otherwise.
    void attach(QWebEnginePage *page, browser::DevToolsChannel *channel = nullptr);
    // Net error code for an error name such as "net::ERR_CONNECTION_REFUSED"; -2 (failed) when unknown.
    static int NetErrorCode(const QString &errorText);
    // Writes status panel 1, unless the browsers are closing.
    void ShowStatusText(const QString &text);
    void AddURL(const QString &url);

    static QString ProgressText(double progress);
    static QString QuotedFrameName(const QString &name);
    static QString FrameLoadedText(bool mainFrame, const QString &name);
    static QString ErrorPage(const QString &failedUrl, const QString &errorText, int errorCode);

    QPushButton *BackBtn = nullptr;
    QPushButton *ForwardBtn = nullptr;
    QPushButton *ReloadBtn = nullptr;
    QPushButton *StopBtn = nullptr;
    QComboBox *URLCbx = nullptr;
    QPushButton *GoBtn = nullptr;
    QPushButton *ConfigBtn = nullptr;

Q_SIGNALS:
    // The configuration button: opens the tool menu.
    void ConfigRequested(QPushButton *button);

private:
    void BuildNavigationBar();
    void Chromium1LoadingProgressChange(int percent);
    void Chromium1LoadingStateChange(const QWebEngineLoadingInfo &info);
    void Chromium1LoadEnd(bool ok);
    void Chromium1LoadError(const QUrl &failedUrl, int errorCode, const QString &errorText);
    void Chromium1StatusMessage(const QString &url);
    void Chromium1AddressChange(const QUrl &url);
    void Chromium1FullScreenModeChange(QWebEngineFullScreenRequest request);

    void FrameEvent(const QString &method, const QJsonObject &params);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
    browser::DevToolsChannel *m_channel = nullptr;
    QString m_mainFrameId;
    QHash<QString, QString> m_frameNames; // frame id -> name
    QSet<QString> m_reportedFrames;       // sub-frames whose load end was shown, this document
    void ReportSubFrame(const QString &id, const QString &name);
    QHash<QString, QPair<QString, QString>> m_requests; // document request id -> frame id, address
};
