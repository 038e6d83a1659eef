#include "notify/NoticeSources.h"

#include <QStringList>

namespace notify {

namespace {
int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : url.scheme() == QLatin1String("http") ? 80 : -1);
}
} // namespace

NoticeSources::NoticeSources(const QUrl &home, const QString &list) : m_home(home)
{
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString origin = originOf(QUrl(item.trimmed()));
        if (!origin.isEmpty()) m_listed.append(origin);
    }
}

QString NoticeSources::originOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || url.scheme().isEmpty()) return {};
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(portOf(url));
}

bool NoticeSources::accepts(const QUrl &source) const
{
    const QString origin = originOf(source);
    if (origin.isEmpty()) return false;
    if (m_listed.contains(origin)) return true;
    if (source.scheme().compare(m_home.scheme(), Qt::CaseInsensitive) != 0 || portOf(source) != portOf(m_home))
        return false;
    const QString host = source.host().toLower(), home = m_home.host().toLower();
    return !home.isEmpty() && (host == home || host.endsWith(QLatin1Char('.') + home));
}

} // namespace notify
