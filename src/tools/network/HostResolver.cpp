/*
 * Looks up the addresses of a host that the user types in and shows them, or an error number, in a
 * box. The prompt passes its trimmed answer to resolveHost, which takes the host out of it and
 * starts a lookup; the reply comes back later and its outcome is mapped to one of the engine's
 * error numbers. Both the early failure and the reply go through resolvedText to the same box.
 */
#include "tools/network/HostResolver.h"

#include "tools/ResultBox.h"

#include <QHostInfo>
#include <QUrl>

namespace tools {
namespace {

// The engine's network errors for the resolver's outcomes.
constexpr int ErrNameNotResolved = -105;
constexpr int ErrNameResolutionFailed = -137;
constexpr int ErrInvalidUrl = -300;

} // namespace

HostResolver::HostResolver(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

void HostResolver::askResolveHost()
{
    askText(m_host.window, QStringLiteral("Resolve host"), QStringLiteral("URL :"),
            QStringLiteral("https://www.example.com"), this, [this](bool accepted, const QString &answer) {
                if (accepted && !answer.trimmed().isEmpty()) resolveHost(answer.trimmed());
            });
}

void HostResolver::resolveHost(const QString &address)
{
    const QString host = QUrl::fromUserInput(address).host();
    if (host.isEmpty()) {
        showBox(resolvedText(ErrInvalidUrl, {}));
        return;
    }
    // The system's resolver, as the engine's own is not reachable from here.
    QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
        int error = 0;
        switch (info.error()) {
        case QHostInfo::NoError:
            // A lookup can succeed and still bring no address. That counts as not resolved, so
            // error 0 comes with at least one address to list.
            error = info.addresses().isEmpty() ? ErrNameNotResolved : 0;
            break;
        case QHostInfo::HostNotFound:
            error = ErrNameNotResolved;
            break;
        case QHostInfo::UnknownError:
            error = ErrNameResolutionFailed;
            break;
        }
        QStringList addresses;
        for (const QHostAddress &a : info.addresses())
            addresses << a.toString();
        showBox(resolvedText(error, addresses));
    });
}

QString HostResolver::commaText(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries) {
        const bool quote = e.contains(u' ') || e.contains(u',') || e.contains(u'"');
        // Quotes inside a quoted entry are doubled: a"b becomes "a""b".
        out << (quote ? u'"' + QString(e).replace(u'"', QStringLiteral("\"\"")) + u'"' : e);
    }
    return out.join(u',');
}

QString HostResolver::resolvedText(int error, const QStringList &addresses)
{
    if (error != 0)
        return QStringLiteral("There was a problem resolving the host.\r\nError code : ") + QString::number(error);
    return QStringLiteral("Resolved IPs : ") + commaText(addresses);
}

void HostResolver::showBox(const QString &text)
{
    showResultBox(m_host.window, text, QStringLiteral("diagnosticsBox"));
}

} // namespace tools
