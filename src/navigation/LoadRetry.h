#pragma once

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace navigation {

// Tries a main-page address again by itself when its load failed in a way that waiting can mend (the
// server is down or restarting, a proxy finds its backend down, the network is not up yet): after a
// pause that grows from a few seconds to a minute (or as long as the server's Retry-After asks), and at
// once when the network comes back or the machine wakes up. A load that
// succeeds, or one of another address, ends the tries; nothing is tried once the program is ending.
class LoadRetry : public QObject {
    Q_OBJECT
public:
    // The time and the one timer the tries wait with; tests give one they drive by hand.
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual QDateTime now() const = 0;
        // Calls fire once, after delay; a new start replaces the one before.
        virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
        virtual void stop() = 0;
    };

    // stopping: the program is ending (no try is started then). Without a clock, the system's time and a
    // QTimer.
    explicit LoadRetry(std::function<bool()> stopping, std::unique_ptr<Clock> clock = {}, QObject *parent = nullptr);
    ~LoadRetry() override;

    // Whether waiting can mend a load that failed with this network error code (a negative net error).
    static bool retries(int errorCode);
    // Whether waiting can mend a main-frame answer with this HTTP status (a server restarting or
    // overloaded, a gateway whose backend is down); any other status is the server's answer.
    static bool retriesStatus(int status);
    // The pause a Retry-After header asks for: delay-seconds or an HTTP date, the latter against the
    // answer's Date header when it has one (the server's clock), else against now. Nothing when the value
    // is neither; a date in the past asks for no pause.
    static std::optional<std::chrono::seconds> retryAfter(const QString &value, const QString &date,
                                                          const QDateTime &now);
    // The pause before the try after the given number of failed loads (1: the first failure).
    static std::chrono::seconds pauseAfter(int failures);
    // The error page's line for a try at this time, e.g. "Sayfa 14:32:05'te yeniden denenecek."
    static QString nextTryLine(const QTime &time);

    // A main-frame load of url failed with errorCode (0 when it was no network error). Returns the time
    // of the next try, or an invalid time when there is none.
    QDateTime loadFailed(const QUrl &url, int errorCode);
    // The server answered a main-frame load of url with an HTTP error status; retryAfter: the pause its
    // Retry-After asked for, when known. Returns as loadFailed.
    QDateTime serverFailed(const QUrl &url, int status, std::optional<std::chrono::seconds> retryAfter = {});
    // The Retry-After of the answer that made the waiting try, learned after the failure: the try moves
    // to that long after the failure. Returns the time of the waiting try (invalid when none waits).
    QDateTime serverAsked(const QUrl &url, std::chrono::seconds retryAfter);
    // A main-frame load starts: one of another address ends the tries, one of the same address (the
    // try itself, the user's reload) takes the waiting try's place.
    void loadStarted(const QUrl &url);
    void loadSucceeded();
    // The network came back or the machine woke up: the waiting try starts now (never sooner than a
    // short pause after the last one).
    void tryNow();

    bool waiting() const { return m_nextTry.isValid(); }
    QDateTime nextTry() const { return m_nextTry; }
    QUrl address() const { return m_url; }
    int failures() const { return m_failures; }

    // The shortest time between two tries.
    static constexpr std::chrono::seconds MinimumPause{2};
    // The longest pause a Retry-After is followed for: a wrong header must not keep the notices away.
    static constexpr std::chrono::seconds LongestRetryAfter{600};

Q_SIGNALS:
    // Load this address again in the main frame.
    void retryRequested(const QUrl &url);

private:
    QDateTime failed(const QUrl &url, std::optional<std::chrono::seconds> retryAfter);
    void schedule(std::chrono::milliseconds delay);
    void fire();
    void reset();

    std::function<bool()> m_stopping;
    std::unique_ptr<Clock> m_clock;
    QUrl m_url;           // the address that failed
    int m_failures = 0;   // failed loads of it in a row
    QDateTime m_nextTry;  // when the waiting try starts; invalid when none waits
    QDateTime m_lastTry;  // when the last try started
    QDateTime m_failedAt; // when the last load failed
};

} // namespace navigation
