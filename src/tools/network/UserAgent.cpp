/*
 * Sends the user's override to the engine and repeats it on the attached page's load signals.
 * setUserAgent goes through m_results, while reapply uses the host's channel and drops the reply.
 * They share m_userAgent, and reapply sends nothing while it is empty.
 */
#include "tools/network/UserAgent.h"

#include "browser/DevToolsChannel.h"
#include "tools/ResultBox.h"
#include "tools/devtools/DevToolsResults.h"

#include <QWebEnginePage>

namespace tools {

UserAgent::UserAgent(Host host, DevToolsResults *results, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_results(results)
{
}

void UserAgent::attach(QWebEnginePage *page)
{
    m_page = page;
    if (!page) return;
    // The engine forgets the override when it replaces the page's protocol target on a navigation.
    connect(page, &QWebEnginePage::loadStarted, this, &UserAgent::reapply);
    // The target may be replaced after loadStarted, so the later signals of the same load send the
    // override again.
    connect(page, &QWebEnginePage::urlChanged, this, &UserAgent::reapply);
    connect(page, &QWebEnginePage::loadFinished, this, &UserAgent::reapply);
}

void UserAgent::askUserAgent()
{
    const QString standard = DevToolsResults::defaultUserAgent();
    askText(m_host.window, QStringLiteral("VelmoraAlarm demo"), QStringLiteral("Set new user agent string"), standard,
            this, [this, standard](bool accepted, const QString &answer) {
                // Cancelling, an empty box or the unchanged default text leaves m_userAgent as it
                // was.
                if (accepted && !answer.isEmpty() && answer != standard) setUserAgent(answer);
            });
}

void UserAgent::setUserAgent(const QString &userAgent)
{
    if (userAgent.isEmpty()) return;
    // Kept before the call, so the load signals repeat it whatever the reply is.
    m_userAgent = userAgent;
    m_results->execute(QStringLiteral("Emulation.setUserAgentOverride"), {{QStringLiteral("userAgent"), userAgent}});
}

void UserAgent::reapply()
{
    if (m_userAgent.isEmpty() || !m_page) return;
    m_host.channel->execute(m_page, QStringLiteral("Emulation.setUserAgentOverride"),
                            {{QStringLiteral("userAgent"), m_userAgent}}, this, [](const browser::DevToolsReply &) {});
}

} // namespace tools
