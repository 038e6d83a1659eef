#pragma once

#include "browser/SignInRequests.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAuthenticator;
class QUrl;
class QWebEngineProfile;
class QWidget;

namespace prompts {

class SignInDialog;

// Asks the user for the user name and password that a server's page wants (HTTP Basic and Digest),
// without holding the engine: its call would hold every notice until the question is answered. So the
// first request of a server and realm is refused at once, and the question waits in a window-modal dialog
// of the page's window while notices go on. The answer is kept for the session, in memory only, and
// answers the later requests of that server and realm inside the engine's call; a document that was
// refused is loaded again with it. A request that comes back with the kept answer was refused by the
// server: the question comes again and says so. Cancel leaves the server's own page, and the page's own
// requests of that realm are refused without a question until a document of it is loaded again. No
// password is written anywhere or logged.
class SignInPrompts : public QObject {
    Q_OBJECT
public:
    SignInPrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent = nullptr);

private:
    struct Answer {
        QString user;
        QString password;
        QSet<QUrl> given; // the requests it went to
    };
    struct Question {
        QPointer<SignInDialog> dialog;
        QList<browser::SignInChallenge> documents; // to load again once answered
    };

    void onSignInRequired(const browser::SignInChallenge &challenge, QAuthenticator *authenticator);
    void ask(const QString &key, const QString &server, const browser::SignInChallenge &challenge, bool refused);
    void onAnswered(const QString &key, SignInDialog *dialog, bool accepted);

    browser::SignInRequests *m_requests;
    QPointer<QWidget> m_dialogParent;
    QHash<QString, QString> m_userNames; // by server and realm
    QHash<QString, Answer> m_answers;    // by server and realm
    QHash<QString, Question> m_questions;
    QSet<QString> m_cancelled;
};

} // namespace prompts
