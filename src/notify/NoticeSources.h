#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace notify {

// Which frames may raise notices: those of the home address's site (its host and the hosts under it,
// over the same scheme, on any port of the home's own), and the origins listed in a setting. An
// embedded third-party widget or an advertisement cannot raise a customer alert.
class NoticeSources {
public:
    // list: origins separated by commas; what is no origin is left out.
    NoticeSources(const QUrl &home, const QString &list);

    // source: the address of the script or document that wrote the console line.
    bool accepts(const QUrl &source) const;
    // The origin of an address ("scheme://host:port"), empty when it has none.
    static QString originOf(const QUrl &url);

private:
    QUrl m_home;
    QList<QString> m_listed;
};

} // namespace notify
