// Shared by the tests that run real pages: a small HTTP server on 127.0.0.1 and the test main that
// prepares the web engine's process first.
#pragma once

#include "browser/Runtime.h"

#include <QApplication>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Answers GET requests on a free port of 127.0.0.1 with the reply registered for the path with its
// query, else for the bare path.
class TestPageServer : public QTcpServer {
public:
    struct Reply {
        enum Mode { Answer, Hang, Drop }; // Hang: never answers; Drop: closes without a reply
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("text/html; charset=utf-8");
        QByteArray disposition;  // Content-Disposition, when set
        bool knownLength = true; // false: no Content-Length
        Mode mode = Answer;
    };
    QHash<QByteArray, QByteArray> pages; // HTML bodies
    QHash<QByteArray, Reply> replies;    // full replies; they come before pages
    QByteArray extraHeaders;             // "Name: value\r\n" lines added to every reply
    int splitDelayMs = 0;                // > 0: the body comes in two parts, this far apart
    QByteArray notFound = QByteArrayLiteral("not found");
    QByteArrayList requested; // the paths asked for, in order

    TestPageServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onRequest(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    static Reply html(const QByteArray &body)
    {
        Reply reply;
        reply.body = body;
        return reply;
    }
    QUrl url(const QByteArray &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)));
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }

private:
    Reply find(const QByteArray &path) const
    {
        const QByteArray bare = path.split('?').value(0);
        for (const QByteArray &key : {path, bare})
            if (replies.contains(key)) return replies.value(key);
        for (const QByteArray &key : {path, bare})
            if (pages.contains(key)) return html(pages.value(key));
        return html(notFound);
    }
    void onRequest(QTcpSocket *s)
    {
        m_buffers[s] += s->readAll();
        if (!m_buffers[s].contains("\r\n\r\n")) return;
        const QByteArray path = m_buffers.take(s).split(' ').value(1);
        requested.append(path);
        const Reply reply = find(path);
        if (reply.mode == Reply::Hang) return;
        if (reply.mode == Reply::Drop) {
            s->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                          "\r\nCache-Control: no-store\r\nConnection: close\r\n" + extraHeaders;
        if (!reply.disposition.isEmpty()) head += "Content-Disposition: " + reply.disposition + "\r\n";
        if (reply.knownLength) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        s->write(head + "\r\n");
        if (splitDelayMs <= 0) {
            s->write(reply.body);
            s->disconnectFromHost();
            return;
        }
        const qsizetype half = reply.body.size() / 2;
        s->write(reply.body.left(half));
        QTimer::singleShot(splitDelayMs, s, [s, rest = reply.body.mid(half)] {
            s->write(rest);
            s->disconnectFromHost();
        });
    }

    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A test main for tests with the web engine: its switches and environment come first (as root the
// sandbox must be off).
#define VELMORA_WEBENGINE_TEST_MAIN(TestClass)                                                                         \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);                                       \
        int qtArgc = int(args.size()) - 1;                                                                             \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        QApplication app(qtArgc, args.data());                                                                         \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, qtArgc, args.data());                                                               \
    }
