#include "platform/wayland/SwayIpc.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLoggingCategory>

namespace platform::wayland {
namespace {

Q_LOGGING_CATEGORY(lcSwayIpc, "velmora.platform", QtWarningMsg)

constexpr quint32 RunCommand = 0;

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

} // namespace platform::wayland
