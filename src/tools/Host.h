#pragma once

#include <QString>

#include <functional>

class QSplitter;
class QWebEngineProfile;
class QWidget;

namespace browser {
class Browser;
class DevToolsChannel;
class RequestInterceptor;
} // namespace browser

namespace tools {

// What the main window gives its browser tools; each tool uses the few members it needs.
struct Host {
    browser::Browser *browser = nullptr;
    browser::DevToolsChannel *channel = nullptr;
    QWidget *window = nullptr;     // the main window: dialogs' parent, the panel's width
    QSplitter *splitter = nullptr; // holds the page; the panel goes at its right
    std::function<bool()> downloadsAllowed;
    std::function<void()> toggleDownloads;
    // The profile of the browser's pages and the interceptor that sees their requests.
    QWebEngineProfile *profile = nullptr;
    browser::RequestInterceptor *interceptor = nullptr;
    // The main window's status bar: the text of the address panel, and the text of panel n.
    std::function<void(const QString &)> statusText;
    std::function<void(int, const QString &)> setPanel;
    // True once the main window has begun closing its browsers.
    std::function<bool()> closing;
    // Where the proxy settings for the next start are kept; empty: the program's settings file.
    QString settingsFile;
    // The address box's text (what "clear all storage" clears); the main page's address without it.
    std::function<QString()> addressText;
};

} // namespace tools
