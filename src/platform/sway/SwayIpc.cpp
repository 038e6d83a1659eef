#include "platform/sway/SwayIpc.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>

#include <cstring>

namespace platform::sway {
namespace {

Q_LOGGING_CATEGORY(lcSwayIpc, "velmora.platform", QtWarningMsg)

constexpr quint32 RunCommand = 0;
constexpr quint32 GetWorkspaces = 1;
constexpr int HeaderSize = 14;

QByteArray message(quint32 type, const QByteArray &payload)
{
    // "i3-ipc", the payload's length and the message's type in the host's byte order, the payload.
    QByteArray m("i3-ipc");
    const quint32 header[2] = {quint32(payload.size()), type};
    m.append(reinterpret_cast<const char *>(header), sizeof header);
    return m + payload;
}

} // namespace

bool SwayIpc::available()
{
    return !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

void SwayIpc::runCommand(const QByteArray &command)
{
    if (!available()) return;
    auto *socket = new QLocalSocket(QCoreApplication::instance());
    const QByteArray data = message(RunCommand, command);
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, data] { socket->write(data); });
    // The answer says whether the command matched a window; either way the socket has done its part.
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        qCDebug(lcSwayIpc) << "sway answered" << socket->readAll();
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, [socket] {
        qCDebug(lcSwayIpc) << "sway's socket:" << socket->errorString();
        socket->deleteLater();
    });
    socket->connectToServer(qEnvironmentVariable("SWAYSOCK"));
}

QList<QRect> SwayIpc::usableAreas()
{
    if (!available()) return {};
    QLocalSocket socket;
    socket.connectToServer(qEnvironmentVariable("SWAYSOCK"));
    // A blocking exchange on a local socket: no event loop runs meanwhile, and sway answers at once.
    if (!socket.waitForConnected(500)) return {};
    socket.write(message(GetWorkspaces, {}));
    if (!socket.waitForBytesWritten(500)) return {};
    QByteArray answer;
    quint32 length = 0;
    while (answer.size() < HeaderSize || answer.size() < qsizetype(HeaderSize + length)) {
        if (!socket.waitForReadyRead(1000)) return {};
        answer += socket.readAll();
        if (answer.size() >= HeaderSize) std::memcpy(&length, answer.constData() + 6, sizeof length);
    }
    QList<QRect> areas;
    // Each workspace's rect is what its output leaves to windows; the visible one stands for its output.
    for (const QJsonValue &value : QJsonDocument::fromJson(answer.mid(HeaderSize, length)).array()) {
        const QJsonObject workspace = value.toObject();
        if (!workspace.value(QLatin1String("visible")).toBool()) continue;
        const QJsonObject r = workspace.value(QLatin1String("rect")).toObject();
        areas.append(QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                           r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt()));
    }
    qCDebug(lcSwayIpc) << "sway's usable areas" << areas;
    return areas;
}

} // namespace platform::sway
