#pragma once

#include <QList>
#include <QString>

#include <functional>

class QObject;
class QWebEnginePage;

namespace browser {

class DevToolsChannel;
struct DevToolsReply;

// A page's frames as the browser tells them ("Page.getFrameTree").
struct FrameTree {
    struct Frame {
        QString id;
        QString name;
        QString unreachableUrl; // the address a failed frame could not load; empty when it loaded
        int depth = 0;          // 0: the main frame
    };

    bool ok = false; // false: the browser could not tell
    QString errorMessage;
    // The main frame first, then each frame's children in document order, depth first.
    QList<Frame> frames;

    // The main frame's identifier; empty when the browser could not tell.
    QString mainFrameId() const { return frames.isEmpty() ? QString() : frames.constFirst().id; }

    static FrameTree fromReply(const DevToolsReply &reply);
};

// Asks the browser for page's frames; done runs once with them (while context lives).
void readFrameTree(DevToolsChannel *channel, QWebEnginePage *page, QObject *context,
                   std::function<void(const FrameTree &tree)> done);

} // namespace browser
