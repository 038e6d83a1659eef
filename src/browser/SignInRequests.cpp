#include "browser/SignInRequests.h"

#include <QAuthenticator>
#include <QMetaMethod>
#include <QStringDecoder>
#include <QWebEnginePage>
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

void SignInRequests::request(const SignInChallenge &challenge, QAuthenticator *authenticator)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&SignInRequests::signInRequired))) {
        // Empty credentials would only be sent again and again.
        *authenticator = QAuthenticator();
        return;
    }
    Q_EMIT signInRequired(challenge, authenticator);
}

void SignInRequests::retry(const SignInChallenge &challenge)
{
    auto *page = qobject_cast<QWebEnginePage *>(challenge.page.data());
    if (!challenge.document || !page) return;
    // Shown (the server's page of the refusal) or still on its way; otherwise the user went elsewhere.
    if (page->url() == challenge.url)
        page->triggerAction(QWebEnginePage::Reload);
    else if (page->requestedUrl() == challenge.url)
        page->load(challenge.url);
}

QString SignInRequests::realmText(const QString &engineRealm)
{
    // A character above U+00FF did not come from the engine's Latin-1 reading: nothing to undo.
    for (const QChar c : engineRealm)
        if (c.unicode() > 0xff) return engineRealm;
    const QByteArray bytes = engineRealm.toLatin1();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    return utf8.hasError() ? engineRealm : decoded;
}

} // namespace browser
