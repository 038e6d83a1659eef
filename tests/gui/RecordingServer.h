// A small server on 127.0.0.1 for the preferences and diagnostics tests: it answers HTTP requests itself,
// as a plain server, as an HTTP proxy or behind a SOCKS5 handshake, and records what reached it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// Bytes gather per connection in onData, which in Socks5 mode passes them through socks() until
// the tunnel is open, then cuts out one request head, records it and answers. The tunnel leads to
// no other host: the request sent through it is answered here. The work hangs on socket signals,
// so the test has to keep an event loop running, and it sets replies and proxyAuthorization before
// the requests they are meant for.
class RecordingServer : public QTcpServer {
public:
    enum class Mode { Http, Socks5 };
    struct Request {
        QByteArray socksTarget;                // "host:port" asked for in the SOCKS5 handshake
        QByteArray requestLine;                // "GET http://host/ HTTP/1.1"
        QByteArray target;                     // the request line's target
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };
    struct Reply {
        int status = 200;
        QByteArray contentType = QByteArrayLiteral("text/html; charset=utf-8");
        QByteArray body;
    };

    explicit RecordingServer(Mode mode = Mode::Http) : m_mode(mode)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] { m_connections.remove(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QList<Request> requests;
    // Replies by the request line's path (query left out); others get a page that lists the headers.
    QHash<QByteArray, Reply> replies;
    // Set: a request without this Proxy-Authorization gets 407.
    QByteArray proxyAuthorization;
    int proxyAuthRefusals = 0;

    QUrl url(const QByteArray &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)));
    }
    // True when some recorded request had the header, in whatever case name is written; requests
    // refused with 407 count too.
    bool sawHeader(const QByteArray &name) const
    {
        for (const Request &r : requests)
            if (r.headers.contains(name.toLower())) return true;
        return false;
    }

private:
    struct Connection {
        QByteArray buffer;
        int socksStage = 0; // 0 greeting, 1 request, 2 tunnel open
        QByteArray socksTarget;
    };

    void onData(QTcpSocket *s)
    {
        // The first data of a socket creates its entry; the disconnected handler removes it.
        Connection &c = m_connections[s];
        c.buffer += s->readAll();
        if (m_mode == Mode::Socks5 && c.socksStage < 2 && !socks(s, c)) return;
        // A head may arrive in pieces: until its blank line is there, the bytes stay in the buffer
        // for the next call.
        const qsizetype end = c.buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        r.socksTarget = c.socksTarget;
        const QList<QByteArray> lines = c.buffer.left(end).split('\n');
        c.buffer.remove(0, end + 4);
        r.requestLine = lines.value(0).trimmed();
        // The second word of the line, or empty when there is none. A client using this server as
        // its proxy sends a whole URL here.
        r.target = r.requestLine.split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Recorded before the credentials are checked, so a refused request and its repetition
        // both appear in the list.
        requests.append(r);
        if (!proxyAuthorization.isEmpty() && r.headers.value("proxy-authorization") != proxyAuthorization) {
            ++proxyAuthRefusals;
            s->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                     "Content-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        const QByteArray path = QUrl::fromEncoded(r.target).path().toUtf8();
        Reply reply;
        if (replies.contains(path)) {
            reply = replies.value(path);
        } else {
            QByteArray list;
            for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it)
                list += it.key() + ": " + it.value() + "\n";
            // Escaped so that markup characters in a header value show up as text in the page.
            reply.body = "<html><head><title>recorded</title></head><body><pre id=\"headers\">" +
                         QString::fromUtf8(list).toHtmlEscaped().toUtf8() + "</pre></body></html>";
        }
        s->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType +
                 "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
        // Closes once the pending bytes are written, which matches the announced Connection:
        // close.
        s->disconnectFromHost();
    }

    // The handshake without authentication; false while more bytes are needed or after a refusal.
    bool socks(QTcpSocket *s, Connection &c)
    {
        // Reads the buffer as it is now, so indexes count from the new front after each remove().
        // Unsigned, since a byte above 127 would otherwise spoil the lengths and the port.
        const auto byte = [&c](qsizetype i) { return quint8(c.buffer.at(i)); };
        if (c.socksStage == 0) {
            // Version, number of methods, then one byte per method: 05 01 00 is complete with 2 +
            // 1 = 3 bytes.
            if (c.buffer.size() < 2 || c.buffer.size() < 2 + byte(1)) return false;
            if (byte(0) != 5) {
                // abort() emits disconnected at once, which removes this connection's entry and c
                // with it, so c must not be touched after it.
                s->abort();
                return false;
            }
            c.buffer.remove(0, 2 + byte(1));
            s->write(QByteArray("\x05\x00", 2));
            c.socksStage = 1;
        }
        // Not an else: a request that came together with the greeting is handled in the same call.
        if (c.socksStage == 1) {
            // The fifth byte is needed already, as it holds the length of a host name.
            if (c.buffer.size() < 5) return false;
            qsizetype length = 0;
            QByteArray host;
            switch (byte(3)) {
            case 1:
                length = 4 + 6;
                break;
            case 3:
                // Five bytes up to the name's length, the name, two for the port: "localhost"
                // makes 5 + 9 + 2 = 16.
                length = 5 + byte(4) + 2;
                break;
            case 4:
                length = 4 + 16 + 2;
                break;
            default:
                s->abort();
                return false;
            }
            if (c.buffer.size() < length) return false;
            if (byte(3) == 3)
                host = c.buffer.mid(5, byte(4));
            else if (byte(3) == 1)
                host = QByteArray::number(byte(4)) + '.' + QByteArray::number(byte(5)) + '.' +
                       QByteArray::number(byte(6)) + '.' + QByteArray::number(byte(7));
            else
                host = "ipv6";
            // High byte first: 0x1F 0x90 gives 31 * 256 + 144 = 8080.
            const int port = byte(length - 2) << 8 | byte(length - 1);
            c.socksTarget = host + ':' + QByteArray::number(port);
            c.buffer.remove(0, length);
            // Success, with an all-zero IPv4 address and port as the bound end. The size is passed
            // because the zero bytes would otherwise end the literal early.
            s->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
            c.socksStage = 2;
        }
        return true;
    }

    Mode m_mode;
    QHash<QTcpSocket *, Connection> m_connections;
};
