#pragma once

#include <QString>

#include <functional>

class QObject;
class QWebEnginePage;

namespace browser {
class DevToolsChannel;
}

namespace tools {

// Runs script in a world of the program's own in one frame of page, so that the page's own scripts
// cannot change what it reads. done gets the script's string result; it does not run when the frame is
// gone, the script fails or its result is no string.
void runInFrame(browser::DevToolsChannel *channel, QWebEnginePage *page, const QString &frameId, const QString &script,
                QObject *context, std::function<void(const QString &result)> done = {});

} // namespace tools
