// A real nginx on a free port of 127.0.0.1, started and stopped by the test: its pages behind
// auth_basic, with the realm's bytes exactly as written in its configuration.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The constructor does the work: it writes the page, the account file and a configuration into a
// temporary directory, starts nginx on them and waits until a connection succeeds. m_port stays 0
// until then, so callers check ok() before they use url(). The destructor stops the process before
// the directory, with nginx's log in it, is removed.
class NginxServer {
public:
    static QString program() { return QStringLiteral("/usr/sbin/nginx"); }

    // realm: auth_basic's text as bytes; user and password: the one account (kept in plain text);
    // body: the page at /.
    NginxServer(const QByteArray &realm, const QByteArray &user, const QByteArray &password, const QByteArray &body)
    {
        const QString dir = m_dir.path();
        QDir().mkpath(dir + QStringLiteral("/www"));
        write(dir + QStringLiteral("/www/index.html"), body);
        // One account per line, name and password parted by a colon, so user must not contain one.
        // {PLAIN} makes nginx compare the password as it stands.
        write(dir + QStringLiteral("/users"), user + ":{PLAIN}" + password + '\n');
        // A port taken by someone else between the look-up and nginx's bind: another one.
        for (int attempt = 0; attempt < 5 && !m_port; ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
            const quint16 port = probe.serverPort();
            // Frees the port so that nginx can bind it.
            probe.close();
            write(dir + QStringLiteral("/nginx.conf"), config(dir.toUtf8(), port, realm));
            m_process.setProcessChannelMode(QProcess::ForwardedChannels);
            m_process.start(program(),
                            {QStringLiteral("-p"), dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                             QStringLiteral("-e"), dir + QStringLiteral("/error.log")});
            // No further attempt when the program cannot be started at all, for instance when it
            // is not installed: m_port stays 0.
            if (!m_process.waitForStarted(5000)) return;
            const bool up = QTest::qWaitFor(
                [&] {
                    // An nginx that has exited, say because its port was taken, ends the wait at
                    // once; the state check after the wait tells this from a successful
                    // connection.
                    if (m_process.state() != QProcess::Running) return true;
                    QTcpSocket socket;
                    socket.connectToHost(QHostAddress::LocalHost, port);
                    return socket.waitForConnected(200);
                },
                10000);
            if (up && m_process.state() == QProcess::Running) m_port = port;
        }
    }
    ~NginxServer()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate(); // nginx's fast shutdown
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool ok() const { return m_port != 0; }
    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        // path goes in last, so a percent sign in it is not taken for a place marker. It has to
        // begin with a slash, as nothing else parts it from the port.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("error.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(data);
    }
    static QByteArray config(const QByteArray &dir, quint16 port, const QByteArray &realm)
    {
        // Without daemon and master process, the process that QProcess started is the server
        // itself, so state() and terminate() act on it. realm lands between the quotes unescaped:
        // a quote in it must come already escaped for nginx's syntax.
        return "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + dir + "/nginx.pid;\nerror_log " + dir +
               "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
               "  client_body_temp_path " +
               dir + "/body;\n  proxy_temp_path " + dir +
               "/proxy;\n"
               "  fastcgi_temp_path " +
               dir + "/fastcgi;\n  uwsgi_temp_path " + dir +
               "/uwsgi;\n"
               "  scgi_temp_path " +
               dir +
               "/scgi;\n  default_type text/html;\n  charset utf-8;\n"
               "  server {\n    listen 127.0.0.1:" +
               QByteArray::number(port) + ";\n    root " + dir +
               "/www;\n"
               "    location / {\n      auth_basic \"" +
               realm + "\";\n      auth_basic_user_file " + dir + "/users;\n    }\n  }\n}\n";
    }

    // Declared before m_process and so destroyed after it.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
