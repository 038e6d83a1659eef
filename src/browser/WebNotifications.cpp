#include "browser/WebNotifications.h"

#include "browser/ProgramScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>

namespace browser {

namespace {

QString markPrefix()
{
    return QStringLiteral("velmora-web-notification:");
}

// What the page sees stays the engine's: the constructor and close() are the page's own behind proxies
// (so `n.constructor === Notification` holds and the arguments reach the engine as given, getters and
// inherited members included), and the notification's silent, title, body and tag are read through the
// prototype's own getters once the engine made it. Only Function.prototype.toString tells the proxies
// apart.
QString pageScript()
{
    return QStringLiteral(R"JS((function () {
  const N = window.Notification;
  if (typeof N !== 'function') return;
  const construct = Reflect.construct, apply = Reflect.apply, stringify = JSON.stringify;
  const report = console.debug.bind(console), origin = self.origin;
  const getter = (name) => Object.getOwnPropertyDescriptor(N.prototype, name).get;
  const silentOf = getter('silent'), titleOf = getter('title'), bodyOf = getter('body'), tagOf = getter('tag');
  const tell = (kind, n) =>
    report('%1' + stringify([kind, origin, apply(titleOf, n, []), apply(bodyOf, n, []), apply(tagOf, n, [])]));
  const P = new Proxy(N, {
    construct(target, args, newTarget) {
      const n = construct(target, args, newTarget === P ? target : newTarget);
      if (apply(silentOf, n, [])) tell('silent', n);
      return n;
    }
  });
  const close = N.prototype.close;
  N.prototype.close = new Proxy(close, {
    apply(target, self, args) {
      if (self instanceof N) tell('close', self);
      return apply(target, self, args);
    }
  });
  N.prototype.constructor = P;
  window.Notification = P;
})();)JS")
        .arg(markPrefix());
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
    silent.setSourceCode(pageScript());
    ProgramScripts::of(m_profile)->add(silent);
}

WebNotifications::~WebNotifications()
{
    std::erase_if(registry(), [this](const auto &entry) { return entry.second == this; });
    // Made to go before the profile; the notifications are the profile's.
    m_kept.clear();
    if (m_profile) m_profile->setNotificationPresenter({});
}

bool WebNotifications::takeConsoleMark(QWebEngineProfile *profile, const QString &message)
{
    if (!message.startsWith(markPrefix())) return false;
    const auto it = registry().find(profile);
    const QJsonArray values = QJsonDocument::fromJson(message.mid(markPrefix().size()).toUtf8()).array();
    if (it == registry().end() || values.size() != 5) return true;
    const Mark mark{originOf(QUrl(values.at(1).toString())), values.at(2).toString(), values.at(3).toString(),
                    values.at(4).toString(), QDeadlineTimer(10000)};
    const QString kind = values.at(0).toString();
    if (kind == QLatin1String("silent"))
        it->second->note(it->second->m_silent, mark);
    else if (kind == QLatin1String("close") && !it->second->presented(mark))
        it->second->note(it->second->m_closing, mark);
    return true;
}

void WebNotifications::note(QList<Mark> &marks, const Mark &mark)
{
    // A mark whose notification never came (the permission refused, closed when shown) must not touch a
    // later one.
    marks.removeIf([](const Mark &m) { return m.expiry.hasExpired(); });
    marks.append(mark);
}

bool WebNotifications::Mark::matches(const QWebEngineNotification &notification) const
{
    return origin == originOf(notification.origin()) && title == notification.title() &&
           body == notification.message() && tag == notification.tag();
}

bool WebNotifications::presented(const Mark &mark) const
{
    // Closed once the engine had shown it: the engine closes it itself.
    return std::any_of(m_kept.cbegin(), m_kept.cend(), [&](const auto &kept) { return mark.matches(*kept.second); });
}

bool WebNotifications::take(QList<Mark> &marks, const QWebEngineNotification &notification)
{
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (marks.at(i).matches(notification)) {
            marks.removeAt(i);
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
    // The page closed it before the engine showed it, which the engine does not heed: it closes now.
    if (take(m_closing, *n)) {
        n->close();
        drop(key);
        return;
    }
    while (int(m_kept.size()) > MaxKept)
        m_kept.erase(m_kept.begin());
    n->show();
    Q_EMIT shown(key, n->title(), n->message(), n->tag(), take(m_silent, *n));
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
