#include "navigation/LoadRetry.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace navigation {

Q_LOGGING_CATEGORY(lcRetry, "velmora.navigation.retry", QtWarningMsg)

namespace {

using namespace std::chrono_literals;

// A few seconds at first, for a server that is just restarting; then once a minute.
constexpr std::array<std::chrono::seconds, 5> Pauses = {2s, 5s, 10s, 20s, 40s};
constexpr std::chrono::seconds LongestPause = 60s;

class TimerClock : public LoadRetry::Clock {
public:
    TimerClock()
    {
        m_timer.setSingleShot(true);
        // Seconds matter here, not milliseconds: the system may bundle the wake-up with others.
        m_timer.setTimerType(Qt::VeryCoarseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire) std::exchange(m_fire, {})();
        });
    }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(delay);
    }
    void stop() override
    {
        m_timer.stop();
        m_fire = {};
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// The Turkish locative suffix after a number as it is read out ("05" is "beş": "05'te").
QString locativeSuffix(int number)
{
    // By the last word read: the units' word, or the tens' word for a round number.
    static const char *const units[] = {"da", "de", "de", "te", "te", "te", "da", "de", "de", "da"};
    static const char *const tens[] = {"da", "da", "de", "da", "ta", "de"}; // sıfır, on, yirmi, otuz, kırk, elli
    const int unit = number % 10;
    const int ten = (number / 10) % 6;
    return QString::fromLatin1(unit != 0 || number == 0 ? units[unit] : tens[ten]);
}

// The same address, also when written with or without its last slash ("http://host" is "http://host/").
bool sameAddress(const QUrl &a, const QUrl &b)
{
    const auto normal = [](QUrl url) {
        if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
        return url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    };
    return !a.isEmpty() && !b.isEmpty() && normal(a) == normal(b);
}

// An HTTP date in any of the three forms that HTTP asks recipients to read (RFC 9110, 5.6.7). The day's
// name is left out: it says nothing the date does not, and a two-digit year would have it checked against
// the wrong century.
QDateTime httpDate(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression dayName(QStringLiteral("^[A-Za-z]+,? "));
    const QString plain = text.trimmed().replace(spaces, QStringLiteral(" ")).remove(dayName);
    const QLocale c = QLocale::c();
    for (const QString &format : {QStringLiteral("dd MMM yyyy HH:mm:ss 'GMT'"),
                                  QStringLiteral("dd-MMM-yy HH:mm:ss 'GMT'"), QStringLiteral("MMM d HH:mm:ss yyyy")}) {
        QDateTime parsed = c.toDateTime(plain, format);
        if (!parsed.isValid()) continue;
        // A two-digit year is of this century.
        if (parsed.date().year() < 2000) parsed = parsed.addYears(100);
        return QDateTime(parsed.date(), parsed.time(), Qt::UTC);
    }
    return {};
}

} // namespace

LoadRetry::LoadRetry(std::function<bool()> stopping, std::unique_ptr<Clock> clock, QObject *parent)
    : QObject(parent), m_stopping(std::move(stopping)),
      m_clock(clock ? std::move(clock) : std::make_unique<TimerClock>())
{
}

LoadRetry::~LoadRetry()
{
    m_clock->stop();
}

bool LoadRetry::retries(int errorCode)
{
    switch (errorCode) {
    case -7:   // ERR_TIMED_OUT
    case -15:  // ERR_SOCKET_NOT_CONNECTED
    case -21:  // ERR_NETWORK_CHANGED
    case -100: // ERR_CONNECTION_CLOSED
    case -101: // ERR_CONNECTION_RESET
    case -102: // ERR_CONNECTION_REFUSED
    case -103: // ERR_CONNECTION_ABORTED
    case -104: // ERR_CONNECTION_FAILED
    case -105: // ERR_NAME_NOT_RESOLVED
    case -106: // ERR_INTERNET_DISCONNECTED
    case -109: // ERR_ADDRESS_UNREACHABLE
    case -118: // ERR_CONNECTION_TIMED_OUT
    case -130: // ERR_PROXY_CONNECTION_FAILED
    case -137: // ERR_NAME_RESOLUTION_FAILED
    case -324: // ERR_EMPTY_RESPONSE
        return true;
    default:
        // Aborted loads, refused or invalid addresses, certificate and protocol errors: waiting mends none.
        return false;
    }
}

bool LoadRetry::retriesStatus(int status)
{
    switch (status) {
    case 429: // Too Many Requests
    case 500: // Internal Server Error: often a server that is starting or restarting
    case 502: // Bad Gateway
    case 503: // Service Unavailable
    case 504: // Gateway Timeout
        return true;
    default:
        return false;
    }
}

std::optional<std::chrono::seconds> LoadRetry::retryAfter(const QString &value, const QString &date,
                                                          const QDateTime &now)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) return {};
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber) {
        if (seconds < 0 || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) return {};
        return std::chrono::seconds(seconds);
    }
    const QDateTime at = httpDate(text);
    if (!at.isValid()) return {};
    const QDateTime serverNow = httpDate(date);
    const qint64 delay = (serverNow.isValid() ? serverNow : now).secsTo(at);
    return std::chrono::seconds(std::max<qint64>(delay, 0));
}

std::chrono::seconds LoadRetry::pauseAfter(int failures)
{
    if (failures < 1) return Pauses.front();
    return size_t(failures) <= Pauses.size() ? Pauses[size_t(failures) - 1] : LongestPause;
}

QString LoadRetry::nextTryLine(const QTime &time)
{
    //: %1: the time of the next try (14:32:05); %2: the Turkish locative suffix after its seconds ("te"),
    //: which a language without it leaves out.
    const QString line = tr("Sayfa %1'%2 yeniden denenecek.");
    const QString at = time.toString(QStringLiteral("HH:mm:ss"));
    return line.contains(QLatin1String("%2")) ? line.arg(at, locativeSuffix(time.second())) : line.arg(at);
}

QDateTime LoadRetry::loadFailed(const QUrl &url, int errorCode)
{
    if (m_stopping() || !retries(errorCode)) {
        reset();
        return {};
    }
    const QDateTime next = failed(url, {});
    qCInfo(lcRetry) << "load failed with" << errorCode << "- try" << m_failures + 1 << "at" << next.time();
    return next;
}

QDateTime LoadRetry::serverFailed(const QUrl &url, int status, std::optional<std::chrono::seconds> retryAfter)
{
    if (m_stopping() || !retriesStatus(status)) {
        reset();
        return {};
    }
    const QDateTime next = failed(url, retryAfter);
    qCInfo(lcRetry) << "server answered" << status << "- try" << m_failures + 1 << "at" << next.time();
    return next;
}

QDateTime LoadRetry::serverAsked(const QUrl &url, std::chrono::seconds retryAfter)
{
    if (!waiting() || !sameAddress(url, m_url) || m_stopping()) return m_nextTry;
    const QDateTime at = m_failedAt.addSecs(std::clamp(retryAfter, MinimumPause, LongestRetryAfter).count());
    schedule(std::chrono::milliseconds(std::max<qint64>(m_clock->now().msecsTo(at), 0)));
    qCInfo(lcRetry) << "the server asked for the try at" << m_nextTry.time();
    return m_nextTry;
}

QDateTime LoadRetry::failed(const QUrl &url, std::optional<std::chrono::seconds> retryAfter)
{
    if (!sameAddress(url, m_url)) {
        reset();
        m_url = url;
    }
    ++m_failures;
    m_failedAt = m_clock->now();
    // The server knows best when it is back; the schedule's own pause applies when it does not say.
    schedule(retryAfter ? std::clamp(*retryAfter, MinimumPause, LongestRetryAfter) : pauseAfter(m_failures));
    return m_nextTry;
}

void LoadRetry::loadStarted(const QUrl &url)
{
    if (sameAddress(url, m_url)) {
        // This load's end decides what comes next.
        m_clock->stop();
        m_nextTry = {};
    } else {
        reset();
    }
}

void LoadRetry::loadSucceeded()
{
    reset();
}

void LoadRetry::tryNow()
{
    if (!waiting() || m_stopping()) return;
    const QDateTime now = m_clock->now();
    // Never two tries in a row: a network that comes and goes must not make a loop of them.
    qint64 wait = m_lastTry.isValid() ? now.msecsTo(m_lastTry.addSecs(MinimumPause.count())) : 0;
    wait = std::clamp<qint64>(wait, 0, std::chrono::milliseconds(MinimumPause).count());
    if (wait == 0)
        fire();
    else if (now.addMSecs(wait) < m_nextTry)
        schedule(std::chrono::milliseconds(wait));
}

void LoadRetry::schedule(std::chrono::milliseconds delay)
{
    m_nextTry = m_clock->now().addMSecs(delay.count());
    m_clock->start(delay, [this] { fire(); });
}

void LoadRetry::fire()
{
    m_clock->stop();
    m_nextTry = {};
    if (m_stopping() || m_url.isEmpty()) return;
    m_lastTry = m_clock->now();
    Q_EMIT retryRequested(m_url);
}

void LoadRetry::reset()
{
    m_clock->stop();
    m_url = {};
    m_failures = 0;
    m_nextTry = {};
}

} // namespace navigation
