#include "browser/SignInRequests.h"

#include <QAuthenticator>
#include <QMetaMethod>
#include <QWebEngineProfile>

namespace browser {

SignInRequests::SignInRequests(QWebEngineProfile *profile) : QObject(profile)
{
    setObjectName(QStringLiteral("signInRequests"));
}

SignInRequests *SignInRequests::of(QWebEngineProfile *profile)
{
    if (!profile) return nullptr;
    if (auto *existing = profile->findChild<SignInRequests *>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new SignInRequests(profile);
}

void SignInRequests::request(QWidget *window, const QUrl &url, QAuthenticator *authenticator)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&SignInRequests::signInRequired))) {
        // Empty credentials would only be sent again and again.
        *authenticator = QAuthenticator();
        return;
    }
    Q_EMIT signInRequired(window, url, authenticator);
}

} // namespace browser
