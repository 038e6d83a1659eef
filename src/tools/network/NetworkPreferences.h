#pragma once

#include "tools/network/ProxyPreferences.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAuthenticator;
class QUrl;
class QWebEnginePage;
class QWidget;

namespace browser {
class RequestInterceptor;
}

namespace tools {

class PreferencesDialog;

// The proxy and the custom header of the program's pages, set with the "Preferences" dialog. What the
// engine takes at run time applies at once; what it takes only at start is kept in the settings file
// for the next start (the password never).
class NetworkPreferences : public QObject {
    Q_OBJECT
public:
    NetworkPreferences(browser::RequestInterceptor *interceptor, QString settingsFile, QWidget *dialogParent,
                       QObject *parent = nullptr);

    // The main page: it asks for the proxy's credentials.
    void attach(QWebEnginePage *page);

    // Opens the dialog with the current settings; Ok applies them.
    void openDialog();
    PreferencesDialog *dialog() const { return m_dialog; }

    const ProxyPreferences &current() const { return m_current; }
    void apply(const ProxyPreferences &preferences);
    // The current settings for the saved preferences (no password).
    QJsonObject description() const { return m_current.description(m_startedWithSwitches); }
    // Why the last apply could not keep the start-only settings; empty when it could.
    const QString &lastError() const { return m_lastError; }

private:
    void applyProxy(const ProxyPreferences &p);
    void applyHeader(const ProxyPreferences &p);
    void storeStartSettings(const ProxyPreferences &p);
    void answerCredentials(const QUrl &requestUrl, QAuthenticator *authenticator, const QString &proxyHost);

    browser::RequestInterceptor *m_interceptor;
    QString m_settingsFile;
    QWidget *m_dialogParent;
    PreferencesDialog *m_dialog = nullptr;
    ProxyPreferences m_current;
    // The settings file held proxy switches when this run began: the engine took them at its start.
    bool m_startedWithSwitches = false;
    QString m_lastError;
    // Proxies already given the current credentials: asking again means they were refused.
    QSet<QString> m_answered;
};

} // namespace tools
