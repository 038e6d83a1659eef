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

Q_SIGNALS:
    void signInRequired(QWidget *window, const QUrl &url, QAuthenticator *authenticator);

private:
    explicit SignInRequests(QWebEngineProfile *profile);
};

} // namespace browser
