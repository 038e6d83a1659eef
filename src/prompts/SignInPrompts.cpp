#include "prompts/SignInPrompts.h"

#include "prompts/SignInDialog.h"

#include <QAuthenticator>
#include <QUrl>
#include <QWidget>

namespace prompts {

SignInPrompts::SignInPrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_requests(browser::SignInRequests::of(profile)), m_dialogParent(dialogParent)
{
    connect(m_requests, &browser::SignInRequests::signInRequired, this, &SignInPrompts::onSignInRequired,
            Qt::DirectConnection);
}

void SignInPrompts::onSignInRequired(const browser::SignInChallenge &challenge, QAuthenticator *authenticator)
{
    const QString server =
        challenge.url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toString(QUrl::RemoveUserInfo);
    const QString key = server + QLatin1Char('\n') + challenge.realm;
    bool refused = false;
    if (auto answer = m_answers.find(key); answer != m_answers.end()) {
        if (!answer->given.contains(challenge.url)) {
            answer->given.insert(challenge.url);
            authenticator->setUser(answer->user);
            authenticator->setPassword(answer->password);
            return;
        }
        refused = true;
        m_answers.erase(answer);
    }
    // Refused at once: the engine goes on, and the question waits outside its call.
    *authenticator = QAuthenticator();
    if (auto waiting = m_questions.find(key); waiting != m_questions.end() && waiting->dialog) {
        if (challenge.document) waiting->documents.append(challenge);
        return;
    }
    // A page that polls would otherwise ask again and again after a Cancel.
    if (!challenge.document && m_cancelled.contains(key)) return;
    m_cancelled.remove(key);
    ask(key, server, challenge, refused);
}

void SignInPrompts::ask(const QString &key, const QString &server, const browser::SignInChallenge &challenge,
                        bool refused)
{
    auto *dialog = new SignInDialog(server, browser::SignInRequests::realmText(challenge.realm), m_userNames.value(key),
                                    refused, challenge.window ? challenge.window.data() : m_dialogParent.data());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Question &question = m_questions[key];
    question.dialog = dialog;
    question.documents.clear();
    if (challenge.document) question.documents.append(challenge);
    connect(dialog, &QDialog::finished, this,
            [this, key, dialog](int result) { onAnswered(key, dialog, result == QDialog::Accepted); });
    // Shown from the event loop, not from the engine's call; window-modal, so that the other windows and
    // the pop-ups stay usable.
    QMetaObject::invokeMethod(dialog, &QDialog::open, Qt::QueuedConnection);
}

void SignInPrompts::onAnswered(const QString &key, SignInDialog *dialog, bool accepted)
{
    const auto waiting = m_questions.find(key);
    if (waiting == m_questions.end() || waiting->dialog != dialog) return;
    const QList<browser::SignInChallenge> documents = waiting->documents;
    m_questions.erase(waiting);
    if (!accepted) {
        m_cancelled.insert(key);
        return;
    }
    m_userNames.insert(key, dialog->userName());
    m_answers.insert(key, Answer{dialog->userName(), dialog->password(), {}});
    for (const browser::SignInChallenge &challenge : documents)
        m_requests->retry(challenge);
}

} // namespace prompts
