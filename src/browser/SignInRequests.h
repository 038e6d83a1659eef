#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QWebEngineProfile;
class QWidget;

namespace browser {

// A server's question for a user name and password, as the page met it.
struct SignInChallenge {
    QPointer<QWidget> window; // the window that shows the page; null when none does
    QUrl url;
    QString realm;
    // The page's own document (its main frame's navigation), not a request the page made.
    bool document = false;
    QPointer<QObject> page;
};

// The servers' requests for a user name and password (HTTP Basic and Digest authentication) of every
// page of a profile, as one signal. The engine needs the answer inside its call and holds everything
// else until it has it, so no receiver may ask the user there: it fills the authenticator from an answer
// it already has, or makes it null, and the request fails at once as unauthorized (a document shows the
// server's own page). The receiver may then ask without blocking and call retry() with the answer kept.
// Nobody connected: the request is refused.
class SignInRequests : public QObject {
    Q_OBJECT
public:
    static SignInRequests *of(QWebEngineProfile *profile);

    // From the page's call.
    void request(const SignInChallenge &challenge, QAuthenticator *authenticator);
    // Loads a challenge's document again, if its page still shows it; the page's own requests are its to
    // repeat (the next one meets the kept answer).
    void retry(const SignInChallenge &challenge);

    // The realm of the engine's authenticator as the server meant it. The engine reads a challenge's
    // realm as Latin-1, while servers send their configuration's bytes, UTF-8 today (nginx's
    // auth_basic "Destek Masası" came out as "Destek MasasÄ±"): bytes that are valid UTF-8 are read as such,
    // others stay Latin-1.
    static QString realmText(const QString &engineRealm);

Q_SIGNALS:
    void signInRequired(const browser::SignInChallenge &challenge, QAuthenticator *authenticator);

private:
    explicit SignInRequests(QWebEngineProfile *profile);
};

} // namespace browser
