#pragma once

#include <QJsonObject>
#include <QString>

namespace browser {

// The answer to one DevTools-protocol command: its result, or its error.
struct DevToolsReply {
    bool ok = false;
    QJsonObject result;
    int errorCode = 0;
    QString errorMessage;

    static DevToolsReply error(int code, const QString &message)
    {
        DevToolsReply reply;
        reply.errorCode = code;
        reply.errorMessage = message;
        return reply;
    }
};

} // namespace browser
