#pragma once

#include <QAuthenticator>
#include <QObject>
#include <QUrl>

class QAuthenticator;
class QWebEngineProfile;
class QWidget;

namespace browser {

// The servers' requests for a user name and password (HTTP Basic and Digest authentication) of every
// page of a profile, as one signal. The engine needs the answer inside its call: a receiver connects
// directly and fills the authenticator before it returns, or makes it null to cancel (the server's
// own page then shows). Nobody connected: the request is cancelled.
class SignInRequests : public QObject {
    Q_OBJECT
public:
    static SignInRequests *of(QWebEngineProfile *profile);

    // From the page's call: window is the window that shows the page (null when none does).
    void request(QWidget *window, const QUrl &url, QAuthenticator *authenticator);

    // The realm of the engine's authenticator as the server meant it. The engine reads a challenge's
    // realm as Latin-1, while servers send their configuration's bytes, UTF-8 today (nginx's
    // auth_basic "Destek Masası" came out as "Destek MasasÄ±"): bytes that are valid UTF-8 are read as such,
    // others stay Latin-1.
    static QString realmText(const QString &engineRealm);

Q_SIGNALS:
    void signInRequired(QWidget *window, const QUrl &url, QAuthenticator *authenticator);

private:
    explicit SignInRequests(QWebEngineProfile *profile);
};

} // namespace browser
