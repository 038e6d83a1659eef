#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// "show\n", or "show <token>\n" with the later start's activation token.
const QByteArray Request = QByteArrayLiteral("show\n");
const QByteArray RequestWithToken = QByteArrayLiteral("show ");
const QByteArray Reply = QByteArrayLiteral("ok\n");

bool isToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > SingleInstance::MaxTokenSize) return false;
    return std::all_of(token.cbegin(), token.cend(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// How long a later start waits before it tries a primary that is not listening yet again.
constexpr int RetryPauseMs = 50;

QString systemError(const QString &what, int error)
{
    return what % QStringLiteral(": ") % QString::fromLocal8Bit(std::strerror(error));
}

bool isPrivateDirectory(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key)
{
    m_dir = userDirectory(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"), &m_error);
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    // The socket file goes while the lock is still held: once the lock is free, the file may already be
    // the next primary's.
    if (m_server) m_server->close();
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_lockFd = -1;
}

QString SingleInstance::keyFor(const QString &appDir)
{
    QString dir = QFileInfo(appDir).canonicalFilePath();
    if (dir.isEmpty()) dir = QDir::cleanPath(QDir(appDir).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("velmora-alarm-") % QString::fromLatin1(hash.left(16));
}

QString SingleInstance::userDirectory(const QString &runtimeDir, const QString &fallbackParent, QString *why)
{
    struct stat st = {};
    if (QDir::isAbsolutePath(runtimeDir) && ::stat(QFile::encodeName(runtimeDir).constData(), &st) == 0 &&
        isPrivateDirectory(st))
        return runtimeDir;

    const QString dir = fallbackParent % QStringLiteral("/velmora-alarm-") % QString::number(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    QString error;
    if (::mkdir(path.constData(), 0700) == 0) {
        ::chmod(path.constData(), 0700); // the umask may have narrowed it
    } else if (errno != EEXIST) {
        error = systemError(dir, errno);
    }
    // Anyone may create entries in /tmp: trust only a real directory that is ours and closed to others.
    if (error.isEmpty() && ::lstat(path.constData(), &st) != 0) error = systemError(dir, errno);
    if (error.isEmpty() && !isPrivateDirectory(st))
        error = dir % QStringLiteral(" is not a private directory of this user");
    if (error.isEmpty()) return dir;
    if (why) *why = error;
    return QString();
}

QString SingleInstance::lockFilePath() const
{
    return m_dir.isEmpty() ? QString() : m_dir % QLatin1Char('/') % m_key % QStringLiteral(".lock");
}

QString SingleInstance::serverPath() const
{
    return m_dir.isEmpty() ? QString() : m_dir % QLatin1Char('/') % m_key % QStringLiteral(".sock");
}

bool SingleInstance::tryBecomePrimary()
{
    if (m_lockFd >= 0) return true;
    if (m_dir.isEmpty()) return false;

    // Close-on-exec: a helper process the program starts must not inherit the lock and outlive it.
    const int fd =
        ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = systemError(lockFilePath(), errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        m_error = error == EWOULDBLOCK ? QString() : systemError(lockFilePath(), error);
        return false;
    }
    m_lockFd = fd;
    m_error.clear();

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    // We hold the lock, so a socket file left there belongs to an instance that died.
    QLocalServer::removeServer(serverPath());
    if (!m_server->listen(serverPath())) {
        // Still the only instance; later starts just cannot bring this window back.
        qWarning("SingleInstance: cannot listen on %s: %s", qPrintable(serverPath()),
                 qPrintable(m_server->errorString()));
    }
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        struct ucred peer = {};
        socklen_t size = sizeof peer;
        if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    const auto drop = [this, socket] {
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->abort();
        socket->deleteLater();
    };
    const qsizetype longest = RequestWithToken.size() + MaxTokenSize + 1;
    if (!socket->canReadLine()) {
        const QByteArray start = socket->peek(RequestWithToken.size());
        if (!Request.startsWith(start) && !RequestWithToken.startsWith(start))
            drop();
        else if (socket->bytesAvailable() >= longest)
            drop();
        return;
    }
    const QByteArray line = socket->readLine(longest + 1);
    QByteArray token;
    bool asked = line == Request;
    if (!asked && line.startsWith(RequestWithToken) && line.endsWith('\n')) {
        token = line.sliced(RequestWithToken.size()).chopped(1);
        asked = isToken(token);
    }
    if (!asked) {
        drop();
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // Closing waits until the reply is written; whatever else the peer sends is not read.
    socket->write(Reply);
    socket->disconnectFromServer();
    Q_EMIT activationRequested(QString::fromLatin1(token));
}

bool SingleInstance::notifyPrimary(int timeoutMs, const QByteArray &activationToken)
{
    if (m_dir.isEmpty()) return false;
    const QByteArray request =
        isToken(activationToken) ? QByteArray(RequestWithToken + activationToken + '\n') : Request;
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(qMax<qint64>(0, deadline.remainingTime())); };
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(serverPath());
        if (socket.waitForConnected(remaining())) {
            socket.write(request);
            if (socket.waitForBytesWritten(remaining())) {
                while (socket.bytesAvailable() < Reply.size() && socket.waitForReadyRead(remaining())) {
                }
                if (socket.read(Reply.size()) == Reply) return true;
            }
        }
        if (deadline.hasExpired()) return false;
        // The primary holds the lock but is not listening yet.
        QThread::msleep(qMin(RetryPauseMs, remaining()));
    }
}

} // namespace platform
