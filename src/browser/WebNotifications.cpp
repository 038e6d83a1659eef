#include "browser/WebNotifications.h"

#include "browser/ProgramScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineScript>

namespace browser {

namespace {

QString silentMark()
{
    return QStringLiteral("velmora-web-notification-silent:");
}

// What the page sees stays the engine's: the constructor is the page's own behind a proxy (so
// `n.constructor === Notification` holds and the arguments reach the engine as given, getters and
// inherited members included), and the notification's silent, title, body and tag are read through the
// prototype's own getters once the engine made it. Only Function.prototype.toString tells the proxy apart.
QString silentScript()
{
    return QStringLiteral(R"JS((function () {
  const N = window.Notification;
  if (typeof N !== 'function') return;
  const construct = Reflect.construct, apply = Reflect.apply, stringify = JSON.stringify;
  const report = console.debug.bind(console);
  const getter = (name) => Object.getOwnPropertyDescriptor(N.prototype, name).get;
  const silentOf = getter('silent'), titleOf = getter('title'), bodyOf = getter('body'), tagOf = getter('tag');
  const P = new Proxy(N, {
    construct(target, args, newTarget) {
      const n = construct(target, args, newTarget === P ? target : newTarget);
      if (apply(silentOf, n, []))
        report('%1' + stringify([apply(titleOf, n, []), apply(bodyOf, n, []), apply(tagOf, n, [])]));
      return n;
    }
  });
  N.prototype.constructor = P;
  window.Notification = P;
})();)JS")
        .arg(silentMark());
}

QUrl originOf(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}

std::map<const QWebEngineProfile *, WebNotifications *> &registry()
{
    static std::map<const QWebEngineProfile *, WebNotifications *> all;
    return all;
}

} // namespace

WebNotifications::WebNotifications(QWebEngineProfile *profile, QObject *parent) : QObject(parent), m_profile(profile)
{
    registry()[profile] = this;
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
    std::erase_if(registry(), [this](const auto &entry) { return entry.second == this; });
    // Made to go before the profile; the notifications are the profile's.
    m_kept.clear();
    if (m_profile) m_profile->setNotificationPresenter({});
}

bool WebNotifications::takeConsoleMark(QWebEngineProfile *profile, const QString &message, const QString &source)
{
    if (!message.startsWith(silentMark())) return false;
    const auto it = registry().find(profile);
    const QJsonArray values = QJsonDocument::fromJson(message.mid(silentMark().size()).toUtf8()).array();
    if (it != registry().end() && values.size() == 3)
        it->second->noteSilent({originOf(QUrl(source)), values.at(0).toString(), values.at(1).toString(),
                                values.at(2).toString(), QDeadlineTimer(10000)});
    return true;
}

void WebNotifications::noteSilent(SilentMark mark)
{
    // A mark whose notification never came (the permission refused) must not silence a later one.
    m_silent.removeIf([](const SilentMark &m) { return m.expiry.hasExpired(); });
    m_silent.append(std::move(mark));
}

bool WebNotifications::takeSilent(const QWebEngineNotification &notification)
{
    const QUrl origin = originOf(notification.origin());
    for (qsizetype i = 0; i < m_silent.size(); ++i) {
        const SilentMark &m = m_silent.at(i);
        if (m.origin == origin && m.title == notification.title() && m.body == notification.message() &&
            m.tag == notification.tag()) {
            m_silent.removeAt(i);
            return true;
        }
    }
    return false;
}

void WebNotifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    const quint64 key = m_nextKey++;
    QWebEngineNotification *n = notification.get();
    // The engine replaced an earlier notification of the same tag and origin: that one is gone.
    if (!n->tag().isEmpty()) {
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (n->matches(it->second.get())) {
                it->second.release()->deleteLater();
                it = m_kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    connect(n, &QWebEngineNotification::closed, this, [this, key] {
        Q_EMIT closed(key);
        drop(key);
    });
    m_kept.emplace(key, std::move(notification));
    while (int(m_kept.size()) > MaxKept)
        m_kept.erase(m_kept.begin());
    n->show();
    Q_EMIT shown(key, n->title(), n->message(), n->tag(), takeSilent(*n));
}

void WebNotifications::drop(quint64 key)
{
    // Not at once: the engine may still be inside the notification's call.
    if (auto it = m_kept.find(key); it != m_kept.end()) {
        it->second.release()->deleteLater();
        m_kept.erase(it);
    }
}

bool WebNotifications::click(quint64 key)
{
    const auto it = m_kept.find(key);
    if (it == m_kept.end()) return false;
    it->second->click();
    return true;
}

bool WebNotifications::close(quint64 key)
{
    const auto it = m_kept.find(key);
    if (it == m_kept.end()) return false;
    it->second->disconnect(this);
    it->second->close();
    drop(key);
    return true;
}

} // namespace browser
