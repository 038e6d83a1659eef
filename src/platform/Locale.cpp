#include "platform/Locale.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcLocale, "velmora.platform", QtWarningMsg)

// The locale name without its encoding or modifier ("tr_TR.ISO-8859-9" -> "tr_TR").
QByteArray withoutEncoding(QByteArray name)
{
    const qsizetype cut = name.indexOf('.');
    if (cut >= 0) name.truncate(cut);
    const qsizetype at = name.indexOf('@');
    if (at >= 0) name.truncate(at);
    return name;
}

// The session's own locale for messages (Qt's order: LC_ALL, LC_MESSAGES, LANG), when apply() changed the
// environment that Qt reads it from.
QByteArray &sessionLocale()
{
    static QByteArray name;
    return name;
}
} // namespace

QString systemLocaleName()
{
    if (!sessionLocale().isEmpty()) return QLocale(QString::fromLatin1(sessionLocale())).name();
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

const QList<QByteArray> &CharacterType::otherCategories()
{
    static const QList<QByteArray> names{"LC_COLLATE",   "LC_MESSAGES",    "LC_MONETARY",      "LC_NUMERIC",
                                         "LC_TIME",      "LC_PAPER",       "LC_NAME",          "LC_ADDRESS",
                                         "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
    return names;
}

QList<CharacterType::Change> CharacterType::changes(const Environment &environment, const Probe &probe)
{
    // POSIX's order: LC_ALL over each category's own variable over LANG, and "C" without any of them.
    const QByteArray all = environment("LC_ALL");
    const QByteArray lang = environment("LANG");
    const auto effective = [&](const char *category) {
        QByteArray name = all;
        if (name.isEmpty()) name = environment(category);
        if (name.isEmpty()) name = lang;
        return name.isEmpty() ? QByteArray("C") : name;
    };
    const QByteArray ctype = effective("LC_CTYPE");
    QList<Change> result;
    if (!all.isEmpty()) {
        if (probe(all) == Kind::Utf8) return {};
        // LC_ALL would override LC_CTYPE: each category it set gets its value instead, LC_CTYPE aside.
        const QByteArray value = probe(all) == Kind::Missing ? QByteArray("C.UTF-8") : all;
        for (const QByteArray &name : otherCategories())
            result.append({name, value});
        result.append({"LC_ALL", std::nullopt});
    } else {
        for (const QByteArray &name : otherCategories())
            if (probe(effective(name.constData())) == Kind::Missing) result.append({name, "C.UTF-8"});
        if (probe(ctype) == Kind::Utf8) return result;
    }
    // The same language in UTF-8 where the system has it (its case rules stay), else the neutral C.UTF-8,
    // which glibc always has.
    const QByteArray language = withoutEncoding(ctype);
    QByteArray utf8 = "C.UTF-8";
    if (!language.isEmpty() && language != "C" && language != "POSIX" && probe(language + ".UTF-8") == Kind::Utf8)
        utf8 = language + ".UTF-8";
    result.append({"LC_CTYPE", utf8});
    return result;
}

CharacterType::Kind CharacterType::probe(const QByteArray &locale)
{
    const locale_t l = ::newlocale(LC_ALL_MASK, locale.constData(), locale_t(nullptr));
    if (!l) return Kind::Missing;
    const QByteArray codeset = ::nl_langinfo_l(CODESET, l);
    ::freelocale(l);
    return codeset.compare("UTF-8", Qt::CaseInsensitive) == 0 || codeset.compare("utf8", Qt::CaseInsensitive) == 0
               ? Kind::Utf8
               : Kind::NotUtf8;
}

void CharacterType::apply()
{
    // A copy that the program started again inherits the changed environment: the session's locale comes
    // along beside it.
    static const char inherited[] = "VELMORA_SESSION_LOCALE";
    if (qEnvironmentVariableIsSet(inherited)) sessionLocale() = qgetenv(inherited);
    const QList<Change> list = changes([](const char *name) { return qgetenv(name); }, &probe);
    if (list.isEmpty()) return;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!sessionLocale().isEmpty()) break;
        sessionLocale() = qgetenv(name);
    }
    if (sessionLocale().isEmpty()) sessionLocale() = "C";
    ::setenv(inherited, sessionLocale().constData(), 1);
    for (const Change &change : list) {
        if (change.value)
            ::setenv(change.name.constData(), change.value->constData(), 1);
        else
            ::unsetenv(change.name.constData());
        qCInfo(lcLocale, "Locale: %s%s%s", change.value ? "" : "unset ", change.name.constData(),
               change.value ? QByteArray('=' + *change.value).constData() : "");
    }
}

} // namespace platform
