#pragma once

#include "browser/DevToolsReply.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QWebEnginePage;

namespace browser {

// Finds the protocol target of one of the program's pages and opens a flattened session on it. The
// page is told apart from the others by a token that only it holds, so pages with the same address
// never get each other's session.
class DevToolsPageAttacher : public QObject {
    Q_OBJECT
public:
    // Sends a command of the browser's own session (sessionId empty) or of a page's session.
    using Send = std::function<void(const QString &sessionId, const QString &method, const QJsonObject &params,
                                    std::function<void(const DevToolsReply &)> done)>;
    // The new session's id, or empty when the page could not be reached.
    using Done = std::function<void(const QString &sessionId)>;

    explicit DevToolsPageAttacher(Send send, QObject *parent = nullptr);

    // done is not called once page is gone.
    void attach(QWebEnginePage *page, Done done);

private:
    void start(QWebEnginePage *page, Done done, int tries);
    void tryTargets(QWebEnginePage *page, QStringList targetIds, const QString &token, Done done, int tries);

    Send m_send;
};

} // namespace browser
