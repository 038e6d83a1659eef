#include "browser/WebNotifications.h"

#include "browser/ProgramScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QWebEngineNotification>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>

namespace browser {

namespace {

Q_LOGGING_CATEGORY(lcWebNotifications, "velmora.notify", QtWarningMsg)

QString markPrefix()
{
    return QStringLiteral("velmora-web-notification:");
}

// What the page sees stays the engine's: the constructor, close() and showNotification() are the page's own
// behind proxies (so `n.constructor === Notification` holds and the arguments reach the engine as given,
// getters and inherited members included), and a notification's options are read through the prototype's
// own getters once the engine made it. showNotification() makes no object to read back: its options are
// converted once, member by member in the order the engine's own conversion takes them, and the engine
// gets that copy, so no getter of the page runs twice. Only Function.prototype.toString tells the proxies
// apart.
QString pageScript()
{
    return QStringLiteral(R"JS((function () {
  const N = window.Notification;
  if (typeof N !== 'function') return;
  const construct = Reflect.construct, apply = Reflect.apply, stringify = JSON.stringify, from = Array.from;
  const report = console.debug.bind(console), origin = self.origin, maxActions = N.maxActions;
  const getter = (name) => Object.getOwnPropertyDescriptor(N.prototype, name).get;
  const silentOf = getter('silent'), titleOf = getter('title'), bodyOf = getter('body'), tagOf = getter('tag');
  const interactionOf = getter('requireInteraction');
  const mark = (kind, title, body, tag, options) =>
    report('%1' + stringify([kind, origin, title, body, tag, options]));
  const tell = (kind, n) => mark(kind, apply(titleOf, n, []), apply(bodyOf, n, []), apply(tagOf, n, []),
    {silent: apply(silentOf, n, []), requireInteraction: apply(interactionOf, n, [])});
  const P = new Proxy(N, {
    construct(target, args, newTarget) {
      const n = construct(target, args, newTarget === P ? target : newTarget);
      tell('show', n);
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

  const R = window.ServiceWorkerRegistration;
  if (typeof R !== 'function' || typeof R.prototype.showNotification !== 'function') return;
  const text = (v) => `${v}`, flag = (v) => !!v, same = (v) => v;
  const actionMembers = [['action', text], ['icon', text], ['placeholder', (v) => v === null ? v : text(v)],
                         ['title', text], ['type', text]];
  const dictionary = (value, members) => {
    const copy = {};
    for (const [name, convert] of members) {
      const v = value[name];
      if (v !== undefined) copy[name] = convert(v);
    }
    return copy;
  };
  const action = (a) => (a !== null && (typeof a === 'object' || typeof a === 'function')) ? dictionary(a, actionMembers) : a;
  const members = [['actions', (v) => from(v, action)], ['badge', text], ['body', text], ['data', same], ['dir', text],
                   ['icon', text], ['image', text], ['lang', text], ['renotify', flag], ['requireInteraction', flag],
                   ['silent', flag], ['tag', text], ['timestamp', same], ['vibrate', same]];
  R.prototype.showNotification = new Proxy(R.prototype.showNotification, {
    apply(target, self, args) {
      let given = args;
      try {
        const [title, options] = args;
        const object = options !== null && (typeof options === 'object' || typeof options === 'function');
        if (self instanceof R && args.length > 0 && (object || options == null)) {
          const t = text(title), copy = object ? dictionary(options, members) : {};
          given = [t, copy];
          const actions = (copy.actions || []).slice(0, maxActions).filter((a) => a && typeof a.title === 'string');
          mark('worker', t, copy.body || '', copy.tag || '',
               {silent: !!copy.silent, requireInteraction: !!copy.requireInteraction,
                actions: actions.map((a) => ({action: text(a.action), title: a.title}))});
        }
      } catch (e) {
        // The engine's own conversion rejects the call as it would have.
        given = args;
      }
      return apply(target, self, given);
    }
  });
})();)JS")
        .arg(markPrefix());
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
    QWebEngineScript traps;
    traps.setName(QStringLiteral("web-notification-silent"));
    traps.setInjectionPoint(QWebEngineScript::DocumentCreation);
    traps.setWorldId(QWebEngineScript::MainWorld);
    traps.setRunsOnSubFrames(true);
    traps.setSourceCode(pageScript());
    ProgramScripts::of(m_profile)->add(traps);
}

WebNotifications::~WebNotifications()
{
    std::erase_if(registry(), [this](const auto &entry) { return entry.second == this; });
    // Made to go before the profile; the notifications are the profile's.
    m_kept.clear();
    if (m_profile) m_profile->setNotificationPresenter({});
}

void WebNotifications::setDevTools(DevToolsChannel *channel)
{
    delete m_workers.data();
    m_workers = channel ? new ServiceWorkerNotifications(channel, this) : nullptr;
}

bool WebNotifications::takeConsoleMark(QWebEnginePage *page, const QString &message)
{
    if (!message.startsWith(markPrefix())) return false;
    const auto it = registry().find(page->profile());
    const QJsonArray values = QJsonDocument::fromJson(message.mid(markPrefix().size()).toUtf8()).array();
    if (it == registry().end() || values.size() != 6) return true;
    const QJsonObject given = values.at(5).toObject();
    Mark mark{ServiceWorkerNotifications::originOf(QUrl(values.at(1).toString())),
              values.at(2).toString(),
              values.at(3).toString(),
              values.at(4).toString(),
              QDeadlineTimer(10000),
              page,
              {}};
    mark.options.silent = given.value(QStringLiteral("silent")).toBool();
    mark.options.requireInteraction = given.value(QStringLiteral("requireInteraction")).toBool();
    for (const QJsonValue &a : given.value(QStringLiteral("actions")).toArray())
        mark.options.actions.append({a[QStringLiteral("action")].toString(), a[QStringLiteral("title")].toString()});
    const QString kind = values.at(0).toString();
    if (kind == QLatin1String("show") || kind == QLatin1String("worker"))
        it->second->note(it->second->m_shown, mark);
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
    return origin == ServiceWorkerNotifications::originOf(notification.origin()) && title == notification.title() &&
           body == notification.message() && tag == notification.tag();
}

bool WebNotifications::presented(const Mark &mark) const
{
    // Closed once the engine had shown it: the engine closes it itself.
    return std::any_of(m_kept.cbegin(), m_kept.cend(),
                       [&](const auto &kept) { return mark.matches(*kept.second.notification); });
}

std::optional<WebNotifications::Mark> WebNotifications::take(QList<Mark> &marks,
                                                             const QWebEngineNotification &notification)
{
    // The oldest first: of two alike, the one written first was shown first.
    for (qsizetype i = 0; i < marks.size(); ++i)
        if (marks.at(i).matches(notification)) return marks.takeAt(i);
    return std::nullopt;
}

ServiceWorkerNotifications::Identity WebNotifications::identity(const QWebEngineNotification &notification)
{
    return {notification.origin(), notification.title(), notification.message(), notification.tag()};
}

void WebNotifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    const quint64 key = m_nextKey++;
    QWebEngineNotification *n = notification.get();
    // The engine replaced an earlier notification of the same tag and origin: that one is gone.
    if (!n->tag().isEmpty()) {
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (n->matches(it->second.notification.get())) {
                it->second.notification.release()->deleteLater();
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
    m_kept.emplace(key, Kept{std::move(notification), {}});
    // The page closed it before the engine showed it, which the engine does not heed: it closes now.
    if (take(m_closing, *n)) {
        n->close();
        drop(key);
        return;
    }
    while (int(m_kept.size()) > MaxKept)
        m_kept.erase(m_kept.begin());
    n->show();
    if (const std::optional<Mark> mark = take(m_shown, *n)) {
        handOn(key, mark->options, mark->page);
        return;
    }
    if (!m_workers) {
        handOn(key, {}, nullptr);
        return;
    }
    // No page announced it: a service worker showed it itself, and its options are the worker's. Shown as it
    // is once (the engine lists it only once shown, above).
    m_workers->readOptions(identity(*n), [this, key](std::optional<Options> options) {
        handOn(key, options.value_or(Options{}), nullptr);
    });
}

void WebNotifications::handOn(quint64 key, const Options &options, QWebEnginePage *page)
{
    const auto it = m_kept.find(key);
    if (it == m_kept.end()) return; // closed meanwhile
    it->second.actions = options.actions;
    const QWebEngineNotification &n = *it->second.notification;
    ShownWebNotification notice;
    notice.key = key;
    notice.title = n.title();
    notice.body = n.message();
    notice.tag = n.tag();
    notice.silent = options.silent;
    notice.requireInteraction = options.requireInteraction;
    notice.icon = n.icon();
    for (const ServiceWorkerNotifications::Action &a : options.actions)
        notice.actions.append(a.title);
    if (QWidget *view = page ? QWebEngineView::forPage(page) : nullptr) notice.window = view->window();
    Q_EMIT shown(notice);
}

void WebNotifications::drop(quint64 key)
{
    // Not at once: the engine may still be inside the notification's call.
    if (auto it = m_kept.find(key); it != m_kept.end()) {
        it->second.notification.release()->deleteLater();
        m_kept.erase(it);
    }
}

bool WebNotifications::click(quint64 key, int action)
{
    const auto it = m_kept.find(key);
    if (it == m_kept.end()) return false;
    if (action < 0 || action >= it->second.actions.size() || !m_workers) {
        it->second.notification->click();
        return true;
    }
    m_workers->prepareAction(
        identity(*it->second.notification), it->second.actions.at(action).action, [this, key](bool prepared) {
            const auto again = m_kept.find(key);
            if (again == m_kept.end()) return;
            if (!prepared)
                qCWarning(lcWebNotifications, "A notification's action could not reach its service worker; "
                                              "the notification is clicked without it");
            again->second.notification->click();
        });
    return true;
}

bool WebNotifications::close(quint64 key)
{
    const auto it = m_kept.find(key);
    if (it == m_kept.end()) return false;
    it->second.notification->disconnect(this);
    it->second.notification->close();
    drop(key);
    return true;
}

} // namespace browser
