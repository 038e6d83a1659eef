/*
 * Holds the chosen mode in m_mode and turns it into the engine's media emulation. setMode sends it
 * at once; the load signals connected in attach send it again through the same apply.
 */
#include "tools/page/ColorScheme.h"

#include "browser/DevToolsChannel.h"

#include <QJsonArray>
#include <QWebEnginePage>

namespace tools {

ColorScheme::ColorScheme(browser::DevToolsChannel *channel, QObject *parent) : QObject(parent), m_channel(channel) {}

void ColorScheme::attach(QWebEnginePage *page)
{
    m_page = page;
    if (!page) return;
    // System needs no repeat, because a new target starts without emulation.
    const auto again = [this] {
        if (m_mode != Mode::System) apply();
    };
    connect(page, &QWebEnginePage::loadStarted, this, again);
    connect(page, &QWebEnginePage::urlChanged, this, again);
    connect(page, &QWebEnginePage::loadFinished, this, again);
}

void ColorScheme::setMode(Mode mode)
{
    m_mode = mode;
    // Runs for System too, since the empty feature list is what takes an earlier Light or Dark
    // back.
    apply();
}

void ColorScheme::apply()
{
    // Without a page the choice just stays in m_mode for a later load signal.
    if (!m_page) return;
    QJsonArray features;
    // No feature at all: the page sees the desktop's own preference again.
    if (m_mode != Mode::System)
        features.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("prefers-color-scheme")},
            {QStringLiteral("value"), m_mode == Mode::Dark ? QStringLiteral("dark") : QStringLiteral("light")}});
    m_channel->execute(m_page, QStringLiteral("Emulation.setEmulatedMedia"),
                       {{QStringLiteral("media"), QString()}, {QStringLiteral("features"), features}}, this,
                       [](const browser::DevToolsReply &) {});
}

} // namespace tools
