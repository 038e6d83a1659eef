// Shared by the tests that run real pages: a small HTTP server on 127.0.0.1 and the test main that
// prepares the web engine's process first.
#pragma once

#include "browser/Runtime.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QLocale>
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
        // Non-empty: the page asks for HTTP authentication of this scheme ("Basic" or "Digest") in realm, and
        // answers 401 with unauthorized as its body until user and password come.
        QByteArray authScheme;
        QByteArray realm, user, password;
        QByteArray unauthorized = QByteArrayLiteral("<html><body>sunucunun 401 sayfasi</body></html>");
        QByteArray status = QByteArrayLiteral("200 OK");
        QByteArray headers;        // "Name: value\r\n" lines of this reply
        int retryAfterDateIn = -1; // >= 0: a Retry-After of the HTTP date this many seconds after Date
    };
    QHash<QByteArray, QByteArray> pages;  // HTML bodies
    QHash<QByteArray, Reply> replies;     // full replies; they come before pages
    QHash<QByteArray, QList<Reply>> next; // the replies to the next requests of a path, one each, first
    QByteArray extraHeaders;              // "Name: value\r\n" lines added to every reply
    int splitDelayMs = 0;                 // > 0: the body comes in two parts, this far apart
    QByteArray notFound = QByteArrayLiteral("not found");
    QByteArrayList requested;     // the paths asked for, in order
    QList<QDateTime> requestedAt; // when each came
    QByteArrayList authorization; // the Authorization headers that came, in order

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
    Reply find(const QByteArray &path)
    {
        const QByteArray bare = path.split('?').value(0);
        for (const QByteArray &key : {path, bare})
            if (!next.value(key).isEmpty()) return next[key].takeFirst();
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
        const QByteArray request = m_buffers.take(s);
        const QByteArray path = request.split(' ').value(1);
        requested.append(path);
        requestedAt.append(QDateTime::currentDateTimeUtc());
        const Reply reply = find(path);
        if (!reply.authScheme.isEmpty()) {
            const QByteArray given = header(request, "authorization");
            if (!given.isEmpty()) authorization.append(given);
            if (!authorized(reply, given, request.split(' ').value(0), path)) {
                const QByteArray challenge =
                    reply.authScheme == "Basic"
                        ? QByteArray("Basic realm=\"" + reply.realm + "\"")
                        : QByteArray("Digest realm=\"" + reply.realm + "\", qop=\"auth\", nonce=\"n" +
                                     QByteArray::number(++m_nonce) + "\", algorithm=MD5");
                s->write("HTTP/1.1 401 Unauthorized\r\nContent-Type: text/html\r\nConnection: close\r\n"
                         "WWW-Authenticate: " +
                         challenge + "\r\nContent-Length: " + QByteArray::number(reply.unauthorized.size()) +
                         "\r\n\r\n" + reply.unauthorized);
                s->disconnectFromHost();
                return;
            }
        }
        if (reply.mode == Reply::Hang) return;
        if (reply.mode == Reply::Drop) {
            s->abort();
            return;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray head = "HTTP/1.1 " + reply.status + "\r\nContent-Type: " + reply.contentType +
                          "\r\nCache-Control: no-store\r\nConnection: close\r\n" + extraHeaders + reply.headers;
        // A Retry-After date is read against the answer's own Date.
        if (reply.retryAfterDateIn >= 0)
            head +=
                "Date: " + httpDate(now) + "\r\nRetry-After: " + httpDate(now.addSecs(reply.retryAfterDateIn)) + "\r\n";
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

    static QByteArray httpDate(const QDateTime &at)
    {
        return QLocale::c().toString(at.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    }
    static QByteArray header(const QByteArray &request, const QByteArray &name)
    {
        for (const QByteArray &line : request.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name) return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    static bool authorized(const Reply &reply, const QByteArray &given, const QByteArray &method,
                           const QByteArray &path)
    {
        if (reply.authScheme == "Basic")
            return given == "Basic " + QByteArray(reply.user + ':' + reply.password).toBase64();
        if (!given.startsWith("Digest ")) return false;
        QHash<QByteArray, QByteArray> f;
        for (QByteArray part : given.mid(7).split(',')) {
            part = part.trimmed();
            const qsizetype eq = part.indexOf('=');
            if (eq > 0) f.insert(part.left(eq).trimmed(), QByteArray(part.mid(eq + 1)).replace('"', ""));
        }
        const auto md5 = [](const QByteArray &text) {
            return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
        };
        const QByteArray ha1 = md5(reply.user + ':' + reply.realm + ':' + reply.password);
        const QByteArray ha2 = md5(method + ':' + f.value("uri"));
        const QByteArray expected =
            md5(ha1 + ':' + f.value("nonce") + ':' + f.value("nc") + ':' + f.value("cnonce") + ":auth:" + ha2);
        return f.value("username") == reply.user && f.value("uri") == path && f.value("response") == expected;
    }

    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_nonce = 0;
};

// Moves the mouse over the widget at pos, as the window system would tell its window (entering it
// first), without the shared pointer: QTest::mouseMove on a widget moves that, and another test's
// window over the spot would take the move.
inline void moveMouseOver(QWidget *widget, QPoint pos)
{
    QWidget *top = widget->window();
    QTest::mouseMove(top->windowHandle(), widget->mapTo(top, pos));
}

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
