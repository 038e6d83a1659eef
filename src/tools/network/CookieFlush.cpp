#include "tools/network/CookieFlush.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace tools {

namespace {
constexpr int kBatch = 512; // pending changes that make the engine write at once
constexpr int kPollMs = 50;
constexpr int kGiveUpMs = 10000;
} // namespace

CookieFlush::CookieFlush(QWebEngineProfile *profile, QObject *parent)
    : QObject(parent), m_profile(profile), m_timer(new QTimer(this))
{
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &CookieFlush::poll);
}

QString CookieFlush::databasePath() const
{
    if (!m_profile || m_profile->isOffTheRecord() || m_profile->persistentStoragePath().isEmpty()) return {};
    return QDir(m_profile->persistentStoragePath()).filePath(QStringLiteral("Cookies"));
}

void CookieFlush::flush(std::function<void(bool)> done)
{
    const QString database = databasePath();
    if (database.isEmpty() || m_profile->persistentCookiesPolicy() == QWebEngineProfile::NoPersistentCookies) {
        // Nothing of the cookies goes to disk, so nothing can be flushed.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(false); });
        return;
    }
    m_waiting.append(std::move(done));
    if (m_timer->isActive()) return;
    const QFileInfo file(database);
    m_before = file.exists() ? file.fileTime(QFileDevice::FileModificationTime) : QDateTime();
    m_beforeSize = file.exists() ? file.size() : -1;
    m_seen = QDateTime();
    m_polls = 0;
    // A persistent cookie of a host that cannot exist; each set and each delete is one pending change.
    QNetworkCookie cookie(QByteArrayLiteral("velmora-flush"), QByteArrayLiteral("1"));
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(3600));
    const QUrl origin(QStringLiteral("http://velmora-cookie-flush.invalid/"));
    QWebEngineCookieStore *store = m_profile->cookieStore();
    for (int i = 0; i < kBatch / 2; ++i) {
        store->setCookie(cookie, origin);
        store->deleteCookie(cookie, origin);
    }
    m_timer->start();
}

void CookieFlush::poll()
{
    ++m_polls;
    const QString database = databasePath();
    const QFileInfo file(database);
    const QFileInfo journal(database + QStringLiteral("-journal"));
    const QDateTime now = file.exists() ? file.fileTime(QFileDevice::FileModificationTime) : QDateTime();
    const bool changed = file.exists() && (now != m_before || file.size() != m_beforeSize);
    // Written, the transaction over (its journal empty or gone), and no write since the last look.
    if (changed && (!journal.exists() || journal.size() == 0)) {
        if (m_seen.isValid() && m_seen == now) return finish(true);
        m_seen = now;
        return;
    }
    m_seen = QDateTime();
    if (m_polls * kPollMs >= kGiveUpMs) finish(false);
}

void CookieFlush::finish(bool ok)
{
    m_timer->stop();
    const QList<std::function<void(bool)>> waiting = std::exchange(m_waiting, {});
    for (const auto &done : waiting)
        done(ok);
}

} // namespace tools
