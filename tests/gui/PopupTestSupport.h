#pragma once
// Shared by the pop-up and download tests: a local HTTP server and a stand-in main window.

#include "browser/BrowserPage.h"
#include "popups/IPopupHost.h"

#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

// Answers GET with the reply registered for the full path (with its query) or for the bare path.
class PopupTestServer : public QTcpServer {
public:
    struct Reply {
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("text/html; charset=utf-8");
        QByteArray disposition;  // Content-Disposition, when set
        bool knownLength = true; // false: no Content-Length
        // The body comes in two parts, so that a download is seen in progress.
    };
    QHash<QByteArray, Reply> replies;

    PopupTestServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffers[s] += s->readAll();
                    if (!m_buffers[s].contains("\r\n\r\n")) return;
                    const QByteArray path = m_buffers[s].split(' ').value(1);
                    m_buffers.remove(s);
                    Reply reply = replies.value(path, replies.value(path.split('?').value(0)));
                    if (reply.body.isEmpty()) reply.body = QByteArrayLiteral("<title>none</title>not found");
                    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                                      "\r\nCache-Control: no-store\r\nConnection: close\r\n";
                    if (!reply.disposition.isEmpty()) head += "Content-Disposition: " + reply.disposition + "\r\n";
                    if (reply.knownLength) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
                    s->write(head + "\r\n");
                    const qsizetype half = reply.body.size() / 2;
                    s->write(reply.body.left(half));
                    QTimer::singleShot(300, s, [s, rest = reply.body.mid(half)] {
                        s->write(rest);
                        s->disconnectFromHost();
                    });
                });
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

private:
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The main window as the pop-up classes see it: a window with the main page in a view.
class FakeHost : public QWidget, public IPopupHost {
public:
    explicit FakeHost(QWebEngineProfile *profile) : m_profile(profile)
    {
        resize(1000, 700);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new QWebEngineView(this);
        page = new browser::BrowserPage(profile, view);
        view->setPage(page);
        layout->addWidget(view);
    }
    ~FakeHost() override
    {
        // Windows of ours go before the pages they show, all before the profile.
        const auto windows = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *w : windows)
            if (w->isWindow()) delete w;
    }

    QWidget *HostWindow() override { return this; }
    QSize HostClientSize() const override { return size(); }
    QWebEngineProfile *HostProfile() const override { return m_profile; }
    bool HostClosing() const override { return closing; }
    bool HostClosingChildren() const override { return closingChildren; }
    void HostCloseAgain() override
    {
        ++closeAgainCount;
        closing = true;
    }
    void ShowStatusText(const QString &text) override { statusTexts.append(text); }
    void AdoptPage(browser::BrowserPage *p) override { adopted.append(p); }

    QWebEngineView *view;
    browser::BrowserPage *page;
    bool closing = false;
    bool closingChildren = false;
    int closeAgainCount = 0;
    QStringList statusTexts;
    QList<browser::BrowserPage *> adopted;

private:
    QWebEngineProfile *m_profile;
};

inline bool loadPage(QWebEnginePage *page, const QUrl &url)
{
    QSignalSpy spy(page, &QWebEnginePage::loadFinished);
    page->load(url);
    return spy.wait(20000) && spy.first().first().toBool();
}

// A page that is one element filling the whole view, so that a click anywhere hits it.
inline QByteArray fullPageLink(const QByteArray &href, const QByteArray &target = {})
{
    const QByteArray targetAttribute = target.isEmpty() ? QByteArray() : " target=\"" + target + "\"";
    return "<title>link</title><a href=\"" + href + "\"" + targetAttribute +
           " style=\"position:fixed;left:0;top:0;right:0;bottom:0;display:block\">link</a>";
}
inline QByteArray fullPageButton(const QByteArray &script)
{
    return "<title>button</title><button onclick=\"" + script +
           "\" style=\"position:fixed;left:0;top:0;width:100%;height:100%\">open</button>";
}

// Clicks into the view until the page has asked for a new window (the first input of a fresh page
// can come before it takes input).
inline bool clickUntilRequested(QWebEngineView *view, Qt::KeyboardModifiers modifiers, const int &requests)
{
    const int before = requests;
    for (int attempt = 0; attempt < 5 && requests == before; ++attempt) {
        if (!QTest::qWaitFor([view] { return view->focusProxy() != nullptr; }, 10000)) return false;
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, modifiers, QPoint(30, 30));
        (void)QTest::qWaitFor([&] { return requests != before; }, 3000);
    }
    return requests != before;
}
