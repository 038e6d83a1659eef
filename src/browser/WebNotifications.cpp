#include "browser/WebNotifications.h"

#include "browser/ProgramScripts.h"

#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace browser {

namespace {

// The engine hands no "silent" on; the page's wish travels as the notification's language.
QString silentMark()
{
    return QStringLiteral("x-velmora-silent");
}

QString silentScript()
{
    return QStringLiteral(R"JS((function () {
  const N = window.Notification;
  if (typeof N !== 'function') return;
  const W = function Notification(title, options) {
    if (!new.target) return N(title, options);
    if (options && options.silent) options = Object.assign({}, options, {lang: 'x-velmora-silent'});
    return Reflect.construct(N, arguments.length > 1 ? [title, options] : [title], new.target);
  };
  W.prototype = N.prototype;
  Object.setPrototypeOf(W, N);
  window.Notification = W;
})();)JS");
}

} // namespace

WebNotifications::WebNotifications(QWebEngineProfile *profile, QObject *parent) : QObject(parent), m_profile(profile)
{
    m_profile->setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> notification) { present(std::move(notification)); });
    QWebEngineScript silent;
    silent.setName(QStringLiteral("web-notification-silent"));
    silent.setInjectionPoint(QWebEngineScript::DocumentCreation);
    silent.setWorldId(QWebEngineScript::MainWorld);
    silent.setRunsOnSubFrames(true);
    silent.setSourceCode(silentScript());
    ProgramScripts::of(m_profile)->add(silent);
}

WebNotifications::~WebNotifications()
{
    // Made to go before the profile; the notifications are the profile's.
    m_kept.clear();
    if (m_profile) m_profile->setNotificationPresenter({});
}

void WebNotifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    const quint64 key = m_nextKey++;
    QWebEngineNotification *n = notification.get();
    connect(n, &QWebEngineNotification::closed, this, [this, key] {
        Q_EMIT closed(key);
        // Not at once: the engine is still inside the notification's call.
        if (auto it = m_kept.find(key); it != m_kept.end()) {
            it->second.release()->deleteLater();
            m_kept.erase(it);
        }
    });
    m_kept.emplace(key, std::move(notification));
    while (int(m_kept.size()) > MaxKept)
        m_kept.erase(m_kept.begin());
    n->show();
    Q_EMIT shown(key, n->title(), n->message(), n->tag(), n->language() == silentMark());
}

bool WebNotifications::click(quint64 key)
{
    const auto it = m_kept.find(key);
    if (it == m_kept.end()) return false;
    it->second->click();
    return true;
}

} // namespace browser
