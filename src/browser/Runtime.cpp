#include "browser/Runtime.h"

#include "browser/AppBadge.h"
#include "browser/DevToolsChannel.h"
#include "browser/ProgramScripts.h"
#include "browser/ProxyStartup.h"
#include "browser/RequestInterceptor.h"
#include "settings/ProgramFiles.h"
#include "settings/Store.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace browser {
namespace {

bool isRemoteDebuggingSwitch(const QByteArray &arg)
{
    return arg.startsWith("--remote-debugging") || arg.startsWith("-remote-debugging");
}

// The engine takes only the last of several --disable-features switches: one switch holds them all.
void disableFeatures(QByteArrayList &flags, const QByteArrayList &features)
{
    static const QByteArray name = "--disable-features=";
    QByteArrayList all;
    for (qsizetype i = flags.size() - 1; i >= 0; --i) {
        if (!flags.at(i).startsWith(name)) continue;
        all = flags.at(i).mid(name.size()).split(',') + all;
        flags.removeAt(i);
    }
    for (const QByteArray &f : features)
        if (!all.contains(f)) all.append(f);
    all.removeAll(QByteArray());
    flags << name + all.join(',');
}

} // namespace

std::vector<char *> Runtime::prepareProcess(int argc, char **argv)
{
    // No remote-debugging port, whatever the environment or the command line asks for.
    ::unsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    QByteArrayList flags;
    for (const QByteArray &flag : qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' '))
        if (!flag.isEmpty() && !isRemoteDebuggingSwitch(flag)) flags.append(flag);
    // The engine's own log: warnings and errors on standard error. At information level it would copy
    // every console line of every page (the notices' texts, customers' names and chats) into the
    // session's log; an administrator who wants that passes --log-level=0 himself.
    if (!std::any_of(flags.cbegin(), flags.cend(), [](const QByteArray &f) { return f.startsWith("--log-level="); }))
        flags << "--log-level=1";
    // WebRTC only over proxied or default routes.
    flags << "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    // A help-desk page runs in the tray as it runs in front: a hidden page's timers are not slowed to
    // one a second (nor, after five minutes hidden, to one a minute), and its renderer keeps its priority.
    flags << "--disable-background-timer-throttling"
          << "--disable-renderer-backgrounding"
          << "--disable-backgrounding-occluded-windows";
    // After a navigation the engine keeps showing the previous picture until the new page paints, and
    // drops every click and key meanwhile: the first right-click on a page just shown (a new window, the
    // first page after start) opened nothing. Without that hold the page shows as it paints and takes
    // input at once, as the page the user sees is the page that gets the click.
    disableFeatures(flags, {"IntensiveWakeUpThrottling", "PaintHolding"});
    // The proxy settings that the engine takes only at start, as the preferences dialog left them.
    flags << ProxyStartup::read([](const QString &name) {
                 const settings::Key *key = settings::keyNamed(name);
                 return key ? settings::Store::program().value(key->setting) : QString();
             }).switches();
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' ').constData(), 1);

    // An installed program keeps its spell-check dictionaries in its data folder; the engine looks only
    // beside the executable and in Qt's own folder unless told.
    const settings::ProgramFiles &files = settings::ProgramFiles::current();
    if (files.isInstalled() && qEnvironmentVariableIsEmpty("QTWEBENGINE_DICTIONARIES_PATH"))
        ::setenv("QTWEBENGINE_DICTIONARIES_PATH", QFile::encodeName(files.dictionariesDirectory()).constData(), 1);

    // Chromium refuses to run its sandbox as root; for every other user it stays on.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    else
        ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");

    // Off unless QT_LOGGING_RULES turns them on: Qt's "js" category, through which a page that is not
    // ours to watch (DevTools, a page Qt handles itself) logs its console with warnings on by default,
    // and the engine's start-up report, which lists the switches (a proxy script's address among them).
    QLoggingCategory::setFilterRules(QStringLiteral("js.*=false\nqt.webenginecontext.info=false"));

    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // Everything after this marker would go to the engine unchecked.
        if (arg == "--webEngineArgs") break;
        if (!isRemoteDebuggingSwitch(arg)) args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    return args;
}

void Runtime::exposePagesToAssistiveTools(bool on)
{
    if (on) ::setenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1", 1);
}

QString Runtime::cacheDirectory()
{
    return settings::ProgramFiles::current().cacheDirectory();
}

QString Runtime::chromiumVersion()
{
    return QString::fromLatin1(qWebEngineChromiumVersion());
}

QString Runtime::uncaughtExceptionMarker()
{
    return QStringLiteral("GlobalCEFApp_OnUncaughtException");
}

Runtime::Runtime()
{
    m_profile = std::make_unique<QWebEngineProfile>(QStringLiteral("main"));
    const QString cache = cacheDirectory();
    QDir().mkpath(cache);
    m_profile->setPersistentStoragePath(cache);
    m_profile->setCachePath(cache);
    m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    m_profile->settings()->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);

    // Reports every uncaught exception of every frame as one console line in that frame.
    QWebEngineScript report;
    report.setName(QStringLiteral("uncaught-exception-report"));
    report.setInjectionPoint(QWebEngineScript::DocumentCreation);
    report.setWorldId(QWebEngineScript::MainWorld);
    report.setRunsOnSubFrames(true);
    report.setSourceCode(QStringLiteral("window.addEventListener('error', function () { console.log(\"") +
                         uncaughtExceptionMarker() + QStringLiteral("\"); });"));
    ProgramScripts::of(m_profile.get())->add(report);
    ProgramScripts::of(m_profile.get())->add(AppBadge::script());

    m_interceptor = new RequestInterceptor(m_profile.get());
    m_profile->setUrlRequestInterceptor(m_interceptor);
}

Runtime::~Runtime()
{
    // Its pages go before the profile.
    m_devTools.reset();
}

DevToolsChannel *Runtime::devTools()
{
    if (!m_devTools) {
        m_devTools = std::make_unique<DevToolsChannel>(m_profile.get());
        // The Network domain serves the developer tools; without them it stays off, since it costs the engine
        // work for every request of a page.
        DevToolsChannel *channel = m_devTools.get();
        const auto apply = [channel] {
            channel->setNetworkDomainAllowed(settings::Store::program().number(settings::Setting::DeveloperTools) == 1);
        };
        apply();
        QObject::connect(&settings::Store::program(), &settings::Store::changed, channel,
                         [apply](settings::Setting setting) {
                             if (setting == settings::Setting::DeveloperTools) apply();
                         });
    }
    return m_devTools.get();
}

void Runtime::announceProgram(const QString &version)
{
    QWebEngineScript announce;
    announce.setName(QStringLiteral("velmora-alarm-announce"));
    announce.setInjectionPoint(QWebEngineScript::DocumentCreation);
    announce.setWorldId(QWebEngineScript::MainWorld);
    announce.setRunsOnSubFrames(false);
    QString quoted = version;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    announce.setSourceCode(QStringLiteral("window.velmoraAlarm = Object.freeze({version: \"") + quoted +
                           QStringLiteral("\"});"));
    ProgramScripts::of(m_profile.get())->add(announce);
}

void Runtime::setLanguage(const QString &localeName)
{
    m_profile->setHttpAcceptLanguage(localeName);
    m_profile->setSpellCheckLanguages({localeName});
    m_profile->setSpellCheckEnabled(true);
}

} // namespace browser
