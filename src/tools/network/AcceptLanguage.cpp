/*
 * Shows the accept-language list in an input box and writes the answer to the profile. Without a
 * profile the box still opens, but its answer is dropped.
 */
#include "tools/network/AcceptLanguage.h"

#include "platform/Locale.h"
#include "tools/ResultBox.h"

#include <QWebEngineProfile>

namespace tools {

AcceptLanguage::AcceptLanguage(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

QString AcceptLanguage::current() const
{
    const QString list = m_host.profile ? m_host.profile->httpAcceptLanguage() : QString();
    return list.isEmpty() ? platform::userLocaleName() : list;
}

void AcceptLanguage::askAcceptLanguage()
{
    const QString shown = current();
    // The answer comes through a callback, so the list shown is captured by value. An accepted
    // answer is passed on unchanged, even when empty.
    askText(m_host.window, QStringLiteral("Language"), QStringLiteral("Accept language list"), shown, this,
            [this, shown](bool accepted, const QString &answer) {
                // A cancelled box keeps the list it showed, which then is the profile's own.
                if (m_host.profile) m_host.profile->setHttpAcceptLanguage(accepted ? answer : shown);
            });
}

} // namespace tools
