#include "platform/Locale.h"

#include <QLocale>
#include <QRegularExpression>

namespace platform {

QString systemLocaleName()
{
    return QLocale::system().name();
}

QString browserLocaleName(const QString &systemName)
{
    QString name = systemName;
    // Strip an encoding or modifier ("tr_TR.UTF-8", "sr_RS@latin").
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) name.truncate(cut);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) return {};
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return name;
}

QString userLocaleName()
{
    const QString name = browserLocaleName(systemLocaleName());
    return name.isEmpty() ? QStringLiteral("tr-TR") : name;
}

} // namespace platform
