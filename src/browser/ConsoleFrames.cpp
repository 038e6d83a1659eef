#include "browser/ConsoleFrames.h"

#include "browser/DevToolsChannel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <cmath>
#include <optional>

namespace browser {

namespace {

// A report is paired only with a line that came about as it was made: a report of an earlier call with
// the same text (the engine sends the calls it kept again when a session is made anew) is not its own.
constexpr qint64 PairingWindowMs = 60000;
constexpr int MaxEarlyReports = 100;
// Barriers answered after a line came without its report, before it counts as written where no
// session sees. One is enough when the engine sends a session's events before its replies, as it
// does; the second is a margin that costs one round trip on a line that is refused anyway.
constexpr int BarriersBeforeUnknown = 2;

QString originOfAddress(const QString &address)
{
    QUrl url(address);
    // A blob's or a filesystem address's origin is that of the address inside it.
    if (url.scheme() == QLatin1String("blob") || url.scheme() == QLatin1String("filesystem")) url = QUrl(url.path());
    if (url.host().isEmpty()) return QStringLiteral("null");
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QString argumentText(const QJsonObject &arg, bool *exact)
{
    const QString type = arg.value(QStringLiteral("type")).toString();
    const QString description = arg.value(QStringLiteral("description")).toString();
    if (type == QLatin1String("string")) return arg.value(QStringLiteral("value")).toString();
    if (type == QLatin1String("undefined")) return QStringLiteral("undefined");
    if (type == QLatin1String("boolean"))
        return arg.value(QStringLiteral("value")).toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (type == QLatin1String("bigint"))
        return description.endsWith(QLatin1Char('n')) ? description.chopped(1) : description;
    if (type == QLatin1String("number") || type == QLatin1String("symbol")) return description;
    if (type == QLatin1String("object") && arg.value(QStringLiteral("subtype")).toString() == QLatin1String("null"))
        return QStringLiteral("null");
    // An object is written as the engine turns it into text, which its description does not give.
    *exact = false;
    return description;
}

} // namespace

ConsoleFrames::ConsoleFrames(DevToolsChannel *channel, const QStringList &texts, QObject *parent)
    : QObject(parent), m_channel(channel), m_texts(texts), m_context(std::make_unique<QObject>())
{
}

ConsoleFrames::~ConsoleFrames() = default;

ConsoleFrames::Watched &ConsoleFrames::watched(QWebEnginePage *page)
{
    auto it = m_pages.find(page);
    if (it != m_pages.end()) return *it;
    Watched &w = m_pages[page];
    w.page = page;
    w.timer = new QTimer(m_context.get());
    w.timer->setInterval(1000);
    connect(w.timer, &QTimer::timeout, this, [this, page] { checkWaiting(page); });
    connect(page, &QObject::destroyed, this, &ConsoleFrames::pageGone);
    // The reports of the lines that a renderer wrote just before it ended never come: those lines are told
    // as the channel could not tell them, rather than refused.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        const auto found = m_pages.find(page);
        if (found == m_pages.end()) return;
        for (Line &line : found->lines)
            if (!line.frame) line.frame = Frame{Frame::Kind::Unavailable, {}};
        deliver(page);
    });

    const auto handler = [this, page](const QString &sessionId, const QString &method, const QJsonObject &params) {
        const auto found = m_pages.find(page);
        if (found != m_pages.end()) onEvent(*found, sessionId, method, params);
    };
    // Console calls only of lines that may be looked for, and only what pairing reads of them; at once, in
    // order with the contexts that they name.
    DevToolsChannel::Subscription calls;
    calls.methods = {QStringLiteral("Runtime.consoleAPICalled")};
    calls.params = {QStringLiteral("args"), QStringLiteral("executionContextId"), QStringLiteral("timestamp")};
    calls.mustContain = m_texts;
    calls.immediate = true;
    calls.childSessions = true;
    m_channel->subscribe(page, m_context.get(), handler, calls);
    DevToolsChannel::Subscription contexts;
    contexts.methods = {QStringLiteral("Runtime.executionContextCreated"),
                        QStringLiteral("Runtime.executionContextDestroyed"),
                        QStringLiteral("Runtime.executionContextsCleared"), QStringLiteral("Target.attachedToTarget"),
                        QStringLiteral("Target.detachedFromTarget")};
    contexts.immediate = true;
    contexts.childSessions = true;
    m_channel->subscribe(page, m_context.get(), handler, contexts);
    const auto ignore = [](const DevToolsReply &) {};
    m_channel->execute(page, QStringLiteral("Runtime.enable"), {}, m_context.get(), ignore);
    // Frames of other sites run in processes of their own, workers in threads of their own: each comes as
    // a session of its own, attached to the page's.
    m_channel->execute(page, QStringLiteral("Target.setAutoAttach"),
                       {{QStringLiteral("autoAttach"), true},
                        {QStringLiteral("waitForDebuggerOnStart"), false},
                        {QStringLiteral("flatten"), true}},
                       m_context.get(), ignore);
    return w;
}

void ConsoleFrames::watch(QWebEnginePage *page)
{
    if (page) watched(page);
}

void ConsoleFrames::onEvent(Watched &w, const QString &sessionId, const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Runtime.consoleAPICalled")) {
        onReport(w, sessionId, params);
    } else if (method == QLatin1String("Runtime.executionContextCreated")) {
        const QJsonObject context = params.value(QStringLiteral("context")).toObject();
        // A frame's context names its origin, a worker's its script's address; an opaque origin (a
        // sandboxed frame, a data: document) is named by nothing.
        const QString origin = context.value(QStringLiteral("origin")).toString();
        w.contexts[sessionId].insert(context.value(QStringLiteral("id")).toInt(),
                                     origin.isEmpty() ? QStringLiteral("null") : originOfAddress(origin));
    } else if (method == QLatin1String("Runtime.executionContextDestroyed")) {
        w.contexts[sessionId].remove(params.value(QStringLiteral("executionContextId")).toInt());
    } else if (method == QLatin1String("Runtime.executionContextsCleared")) {
        w.contexts.remove(sessionId);
    } else if (method == QLatin1String("Target.attachedToTarget")) {
        attachedToTarget(w, params);
    } else if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString child = params.value(QStringLiteral("sessionId")).toString();
        w.sessions.remove(child);
        w.contexts.remove(child);
    }
}

void ConsoleFrames::attachedToTarget(Watched &w, const QJsonObject &params)
{
    const QString child = params.value(QStringLiteral("sessionId")).toString();
    w.sessions.insert(child);
    const auto ignore = [](const DevToolsReply &) {};
    m_channel->executeInChildSession(w.page, child, QStringLiteral("Runtime.enable"), {}, m_context.get(), ignore);
    // Its own frames of other sites, and its workers, in turn.
    m_channel->executeInChildSession(w.page, child, QStringLiteral("Target.setAutoAttach"),
                                     {{QStringLiteral("autoAttach"), true},
                                      {QStringLiteral("waitForDebuggerOnStart"), false},
                                      {QStringLiteral("flatten"), true}},
                                     m_context.get(), ignore);
}

ConsoleFrames::Report ConsoleFrames::reportOf(const QJsonArray &args)
{
    Report report;
    bool exact = true;
    QStringList parts;
    for (const QJsonValue &arg : args)
        parts.append(argumentText(arg.toObject(), &exact));
    report.text = exact ? parts.join(QLatin1Char(' ')) : QString();
    const QJsonObject first = args.at(0).toObject();
    if (first.value(QStringLiteral("type")).toString() == QLatin1String("string"))
        report.firstText = first.value(QStringLiteral("value")).toString();
    report.single = args.size() == 1;
    return report;
}

bool ConsoleFrames::matches(const Report &report, const QString &message)
{
    if (!report.text.isNull() && report.text == message) return true;
    // The engine's message is the arguments' texts joined by blanks; an object's text is the engine's
    // own, so its first argument alone is compared then.
    return !report.single && !report.firstText.isEmpty() && message.startsWith(report.firstText + QLatin1Char(' '));
}

void ConsoleFrames::onReport(Watched &w, const QString &sessionId, const QJsonObject &params)
{
    Report report = reportOf(params.value(QStringLiteral("args")).toArray());
    report.timestamp = qint64(params.value(QStringLiteral("timestamp")).toDouble());
    const int contextId = params.value(QStringLiteral("executionContextId")).toInt();
    const auto session = w.contexts.constFind(sessionId);
    if (session != w.contexts.cend() && session->contains(contextId)) {
        report.origin = session->value(contextId);
        report.known = true;
    }
    if (pair(w, report)) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (std::abs(now - report.timestamp) > PairingWindowMs) return;
    w.early.append(report);
    while (w.early.size() > MaxEarlyReports)
        w.early.removeFirst();
}

bool ConsoleFrames::pair(Watched &w, const Report &report)
{
    for (Line &line : w.lines) {
        if (!line.frame && std::abs(line.arrived - report.timestamp) <= PairingWindowMs &&
            matches(report, line.message)) {
            line.frame = report.known ? Frame{Frame::Kind::Known, report.origin} : Frame{Frame::Kind::Unknown, {}};
            deliver(w.page);
            return true;
        }
    }
    return false;
}

void ConsoleFrames::find(QObject *object, const QString &message, Done done)
{
    auto *page = qobject_cast<QWebEnginePage *>(object);
    if (!page || m_channel->hasFailed()) {
        done({Frame::Kind::Unavailable, {}});
        return;
    }
    Watched &w = watched(page);
    Line line{message, QDateTime::currentMSecsSinceEpoch(), std::move(done), std::nullopt, 0};
    for (qsizetype i = 0; i < w.early.size(); ++i) {
        const Report &report = w.early.at(i);
        if (std::abs(line.arrived - report.timestamp) <= PairingWindowMs && matches(report, message)) {
            line.frame = report.known ? Frame{Frame::Kind::Known, report.origin} : Frame{Frame::Kind::Unknown, {}};
            w.early.removeAt(i);
            w.lines.append(std::move(line));
            deliver(page);
            return;
        }
    }
    w.lines.append(std::move(line));
    if (!w.timer->isActive()) w.timer->start();
    if (!w.barrierOut) sendBarrier(page);
}

void ConsoleFrames::sendBarrier(QWebEnginePage *page)
{
    Watched &w = m_pages[page];
    w.barrierOut = true;
    const qsizetype sent = w.lines.size();
    const quint64 deliveredBefore = w.delivered;
    // A reply leaves a session after the events that the session made before it: once each session has
    // answered, the report of every line that came before is in.
    const QList<QString> sessions = w.sessions.values();
    struct Round {
        int waiting = 0;
        bool pageAnswered = false;
    };
    auto round = std::make_shared<Round>();
    round->waiting = int(sessions.size()) + 1;
    const auto answered = [this, page = QPointer<QWebEnginePage>(page), round, sent, deliveredBefore] {
        if (--round->waiting == 0 && page) barrierAnswered(page, sent, deliveredBefore, round->pageAnswered);
    };
    // An attached session that went meanwhile answers with an error, and has nothing more to tell; the page's
    // own session that cannot answer means that the channel cannot tell.
    m_channel->execute(page, QStringLiteral("Runtime.getIsolateId"), {}, m_context.get(),
                       [round, answered](const DevToolsReply &reply) {
                           round->pageAnswered = reply.ok;
                           answered();
                       });
    for (const QString &child : sessions)
        m_channel->executeInChildSession(page, child, QStringLiteral("Runtime.getIsolateId"), {}, m_context.get(),
                                         [answered](const DevToolsReply &) { answered(); });
}

void ConsoleFrames::barrierAnswered(QWebEnginePage *page, qsizetype sent, quint64 deliveredBefore, bool pageAnswered)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end()) return;
    it->barrierOut = false;
    // The lines that were there when it went out are the first ones still there: lines leave from the head.
    const qsizetype covered = std::min(it->lines.size(), sent - qsizetype(it->delivered - deliveredBefore));
    for (qsizetype i = 0; i < covered; ++i) {
        Line &line = it->lines[i];
        if (line.frame) continue;
        if (!pageAnswered)
            line.frame = Frame{Frame::Kind::Unavailable, {}};
        else if (++line.barriers >= BarriersBeforeUnknown)
            line.frame = Frame{Frame::Kind::Unknown, {}};
    }
    deliver(page);
    const auto again = m_pages.find(page);
    if (again != m_pages.end() && !again->lines.isEmpty() && !again->barrierOut) sendBarrier(page);
}

void ConsoleFrames::deliver(QWebEnginePage *page)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end()) return;
    std::vector<std::pair<Done, Frame>> ready;
    while (!it->lines.isEmpty() && it->lines.constFirst().frame) {
        Line line = it->lines.takeFirst();
        ++it->delivered;
        ready.emplace_back(std::move(line.done), *line.frame);
    }
    if (it->lines.isEmpty()) it->timer->stop();
    // The callers may watch further pages meanwhile.
    for (auto &[done, frame] : ready)
        done(frame);
}

void ConsoleFrames::checkWaiting(QWebEnginePage *page)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end()) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (Line &line : it->lines)
        if (!line.frame && now - line.arrived > SessionWaitMs) line.frame = Frame{Frame::Kind::Unavailable, {}};
    deliver(page);
}

void ConsoleFrames::pageGone(QObject *page)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end()) return;
    Watched w = std::move(*it);
    m_pages.erase(it);
    delete w.timer;
    for (Line &line : w.lines)
        if (line.done) line.done({Frame::Kind::Unavailable, {}});
}

} // namespace browser
