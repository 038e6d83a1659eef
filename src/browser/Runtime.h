#pragma once

#include <QString>

#include <memory>
#include <vector>

class QWebEngineProfile;

namespace browser {

class DevToolsChannel;
class RequestInterceptor;

// The process-wide configuration of the web engine: what must be set before the application object
// exists (command line and environment of the engine), and the one profile every browser of the
// program uses, whose storage and cache live in the program's cache folder (settings::ProgramFiles).
class Runtime {
public:
    // Before QApplication: the engine's switches and environment. Returns the arguments to give
    // QApplication (argv without switches that would open a remote-debugging port); the strings
    // stay owned by argv.
    static std::vector<char *> prepareProcess(int argc, char **argv);

    // Before the first Runtime: whether the pages are open to assistive tools. Qt WebEngine 6.4 gives
    // web content to AT-SPI only when QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY is set as it starts, and it
    // costs start-up time and memory, so it is set only while accessibility is on.
    static void exposePagesToAssistiveTools(bool on);

    // After QApplication.
    Runtime();
    ~Runtime();
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;

    QWebEngineProfile *profile() const { return m_profile.get(); }
    RequestInterceptor *requestInterceptor() const { return m_interceptor; }
    // The in-process DevTools-protocol channel, made on first use (it costs a few MiB).
    DevToolsChannel *devTools();

    // The language the browser asks servers for and the spell-check language, e.g. "tr-TR".
    void setLanguage(const QString &localeName);

    // Tells the pages' main frames that they run inside the program: window.velmoraAlarm = {version}.
    void announceProgram(const QString &version);

    // The console line that a page's uncaught script exception produces.
    static QString uncaughtExceptionMarker();

    static QString cacheDirectory();
    // The version of the engine's Chromium, e.g. "102.0.5005.177".
    static QString chromiumVersion();

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    RequestInterceptor *m_interceptor = nullptr; // owned by the profile
    std::unique_ptr<DevToolsChannel> m_devTools;
};

} // namespace browser
