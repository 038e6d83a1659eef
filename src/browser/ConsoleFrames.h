#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QJsonArray;
class QJsonObject;
class QTimer;
class QWebEnginePage;

namespace browser {

class DevToolsChannel;

// Tells which frame wrote a console line of a page: the engine's console message names only the script
// that wrote it, which may come from anywhere (another host, `eval`, a `blob:` address) and may run in
// any frame. The page's protocol session reports each console call with its execution context, and
// each context with its frame's origin; its frames in other processes and its workers come as sessions
// of their own, attached to the page's. A line is paired with the report that has its text.
class ConsoleFrames : public QObject {
    Q_OBJECT
public:
    struct Frame {
        enum class Kind {
            Known,      // origin: the origin of the frame (or worker) that wrote the line; "null" when opaque
            Unknown,    // no frame that the page's sessions can see wrote it
            Unavailable // the protocol channel cannot tell (it failed, or the page's session never came)
        };
        Kind kind = Kind::Unknown;
        QString origin;
    };
    using Done = std::function<void(const Frame &frame)>;

    // Only lines that hold each of texts are looked for; reports of other lines do not leave the engine's
    // side.
    ConsoleFrames(DevToolsChannel *channel, const QStringList &texts, QObject *parent = nullptr);
    ~ConsoleFrames() override;

    // Starts following page's frames, so that its first lines can be told at once.
    void watch(QWebEnginePage *page);
    // Finds the frame of a console line of page (one that holds the texts) that just came; done runs
    // once, with the lines of a page in their order, never once this object is gone. page: the
    // QWebEnginePage that logged the line.
    void find(QObject *page, const QString &message, Done done);

    // How long a line may wait for its page's session before the channel counts as unable to tell.
    static constexpr int SessionWaitMs = 20000;

private:
    struct Line {
        QString message;
        qint64 arrived = 0; // ms since the epoch
        Done done;
        std::optional<Frame> frame; // told, and waiting for the lines before it
        int barriers = 0;           // answered barriers sent after it came
    };
    struct Report {
        QString text;      // the console call's arguments as the engine writes them into its message
        QString firstText; // its first argument alone, when that is a string
        bool single = false;
        QString origin;
        bool known = false;
        qint64 timestamp = 0;
    };
    struct Watched {
        QPointer<QWebEnginePage> page;
        QHash<QString, QHash<int, QString>> contexts; // per session: execution context id → origin
        QSet<QString> sessions;                       // the sessions attached to the page's
        QList<Line> lines;                            // waiting for their report, oldest first
        QList<Report> early;                          // reports that came before their line
        bool barrierOut = false;
        quint64 delivered = 0; // lines given to their callers so far
        QTimer *timer = nullptr;
    };

    Watched &watched(QWebEnginePage *page);
    void onEvent(Watched &w, const QString &sessionId, const QString &method, const QJsonObject &params);
    void onReport(Watched &w, const QString &sessionId, const QJsonObject &params);
    void attachedToTarget(Watched &w, const QJsonObject &params);
    bool pair(Watched &w, const Report &report);
    void sendBarrier(QWebEnginePage *page);
    void barrierAnswered(QWebEnginePage *page, qsizetype sent, quint64 deliveredBefore, bool pageAnswered);
    // Gives the lines at the head that are told to their callers.
    void deliver(QWebEnginePage *page);
    void checkWaiting(QWebEnginePage *page);
    void pageGone(QObject *page);

    static Report reportOf(const QJsonArray &args);
    static bool matches(const Report &report, const QString &message);

    DevToolsChannel *m_channel;
    QStringList m_texts;
    std::unique_ptr<QObject> m_context; // the subscriptions' and replies' context
    QHash<const QObject *, Watched> m_pages;
};

} // namespace browser
