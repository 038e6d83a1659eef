// Shared by the tests of the browser tools: the main window's layout around the page, and the
// clean-up of the boxes and dialogs a test leaves open.
#pragma once

#include "browser/Browser.h"
#include "tools/BrowserTools.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>
#include <optional>

// A main window whose page host sits in a splitter, as in the program (the DevTools panel goes at its
// right). The window is not shown yet.
struct ToolsTestWindow {
    QMainWindow *window = nullptr;
    QSplitter *splitter = nullptr;
    QWidget *host = nullptr; // gets the browser's view

    // The tools' host with what every test gives them; the test adds what it watches.
    tools::Host toolsHost(browser::Browser *browser, browser::DevToolsChannel *channel,
                          QWebEngineProfile *profile) const
    {
        tools::Host parts;
        parts.browser = browser;
        parts.channel = channel;
        parts.window = window;
        parts.splitter = splitter;
        parts.profile = profile;
        return parts;
    }

    // Shows the window and opens url in the browser's view, the tools attached to its page; true once
    // the first load has ended.
    bool open(browser::Browser *browser, tools::BrowserTools *tools, const QUrl &url) const
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window) || !browser->createBrowser(host, url)) return false;
        tools->attach(browser->mainPage());
        QSignalSpy loaded(browser->mainPage(), &QWebEnginePage::loadFinished);
        return loaded.wait(20000);
    }
};

inline ToolsTestWindow makeToolsTestWindow()
{
    ToolsTestWindow shell;
    shell.window = new QMainWindow;
    shell.window->resize(1000, 700);
    shell.splitter = new QSplitter(shell.window);
    shell.host = new QWidget(shell.splitter);
    shell.host->setLayout(new QVBoxLayout);
    shell.host->layout()->setContentsMargins(0, 0, 0, 0);
    shell.splitter->addWidget(shell.host);
    shell.window->setCentralWidget(shell.splitter);
    return shell;
}

// Closes every message box and dialog that is still showing.
inline void closeOpenDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<QMessageBox *>(w) || qobject_cast<QDialog *>(w))) w->close();
}

// The result of a script in the page's main world (invalid when none came within 10 s).
inline QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant &v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000)) return {};
    return **result;
}

// Loads url in page; true once the load has ended, successfully or not.
inline bool load(QWebEnginePage *page, const QUrl &url)
{
    QSignalSpy spy(page, &QWebEnginePage::loadFinished);
    page->load(url);
    return spy.wait(20000);
}

// Loads url in page; true once it has loaded successfully.
inline bool loadSucceeds(QWebEnginePage *page, const QUrl &url)
{
    QSignalSpy spy(page, &QWebEnginePage::loadFinished);
    page->load(url);
    return spy.wait(20000) && spy.first().first().toBool();
}
