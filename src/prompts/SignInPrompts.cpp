#include "prompts/SignInPrompts.h"

#include "browser/SignInRequests.h"
#include "prompts/SignInDialog.h"

#include <QAuthenticator>
#include <QUrl>
#include <QWidget>

namespace prompts {

SignInPrompts::SignInPrompts(QWebEngineProfile *profile, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_dialogParent(dialogParent)
{
    connect(browser::SignInRequests::of(profile), &browser::SignInRequests::signInRequired, this,
            &SignInPrompts::onSignInRequired, Qt::DirectConnection);
}

void SignInPrompts::onSignInRequired(QWidget *window, const QUrl &url, QAuthenticator *authenticator)
{
    const QString server =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toString(QUrl::RemoveUserInfo);
    const QString key = server + QLatin1Char('\n') + authenticator->realm();
    const bool refused = m_answered.contains(key);
    // The engine waits for the answer inside its call: the question runs here.
    SignInDialog dialog(server, browser::SignInRequests::realmText(authenticator->realm()), m_userNames.value(key),
                        refused, window ? window : m_dialogParent.data());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) {
        m_answered.remove(key);
        *authenticator = QAuthenticator();
        return;
    }
    m_answered.insert(key);
    m_userNames.insert(key, dialog.userName());
    authenticator->setUser(dialog.userName());
    authenticator->setPassword(dialog.password());
}

} // namespace prompts
