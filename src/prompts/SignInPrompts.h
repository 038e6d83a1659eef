#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAuthenticator;
class QUrl;
class QWebEngineProfile;
class QWidget;

namespace prompts {

// Asks the user for the user name and password that a server's page wants (HTTP Basic and Digest),
// as a browser does. The engine keeps what was accepted for the session, in memory; so does this
// class for the user name, which the next question proposes. A server that asks again after an answer
// refused it: the question comes again and says so. Cancel shows the server's own page. No password
// is written anywhere or logged.
class SignInPrompts : public QObject {
    Q_OBJECT
public:
    SignInPrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent = nullptr);

private:
    void onSignInRequired(QWidget *window, const QUrl &url, QAuthenticator *authenticator);

    QPointer<QWidget> m_dialogParent;
    QHash<QString, QString> m_userNames; // by server and realm
    QSet<QString> m_answered;            // servers and realms that got an answer
};

} // namespace prompts
