#pragma once
// Shared by the pop-up and download tests: a local HTTP server and a stand-in main window.

#include "browser/BrowserPage.h"
#include "windows/ChildWindowHost.h"

#include "WebEngineTest.h"
#include <QHash>
#include <QSignalSpy>

#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

// The pages of the pop-up and download tests; bodies come in two parts, so that a download is seen
// in progress.
class PopupTestServer : public TestPageServer {
public:
    PopupTestServer()
    {
        splitDelayMs = 300;
        notFound = QByteArrayLiteral("<title>none</title>not found");
    }
};

// The main window as the pop-up classes see it: a window with the main page in a view.
class FakeHost : public QWidget, public windows::ChildWindowHost {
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

    QWidget *window() override { return this; }
    QSize clientSize() const override { return size(); }
    QWebEngineProfile *profile() const override { return m_profile; }
    bool closing() const override { return browsersClosing; }
    bool closingChildren() const override { return childrenClosing; }
    void childWindowGone() override
    {
        ++closeAgainCount;
        browsersClosing = true;
    }
    void showStatusText(const QString &text) override { statusTexts.append(text); }
    void adoptPage(browser::BrowserPage *p) override { adopted.append(p); }

    QWebEngineView *view;
    browser::BrowserPage *page;
    bool browsersClosing = false;
    bool childrenClosing = false;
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

// Clicks once into the view and waits until the page has asked for a new window (a fresh page takes
// the click at once).
inline bool clickAndAwaitRequest(QWebEngineView *view, Qt::KeyboardModifiers modifiers, const int &requests)
{
    const int before = requests;
    if (!QTest::qWaitFor([view] { return view->focusProxy() != nullptr; }, 10000)) return false;
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, modifiers, QPoint(30, 30));
    return QTest::qWaitFor([&] { return requests != before; }, 10000);
}
