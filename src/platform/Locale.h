#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// The user's locale as the session names it ("tr_TR", "de_DE", "C", ...), also after CharacterType::apply()
// changed the environment; empty when there is none.
QString systemLocaleName();

// A system locale name in the form the browser wants ("tr_TR" -> "tr-TR"); empty for names that
// denote no language ("C", "POSIX", empty).
QString browserLocaleName(const QString &systemName);

// The user's locale name as the browser wants it ("tr-TR", "de-DE"); "tr-TR" when the system gives none.
QString userLocaleName();

// The engine turns file names into the native encoding of its character type (LC_CTYPE) and back, in
// each of its processes: under a character type that is not UTF-8 (no LANG, LC_ALL=C, a locale that was
// never generated) a name such as "ekran görüntüsü.png" comes out empty and the renderer is killed for
// the bad message. The character type is therefore made UTF-8 in the environment, before Qt and the engine
// start and for every process they start. The user's other categories (messages, times, numbers) keep
// their values, except one that names a locale the system lacks: the C library then refuses the whole
// environment (every category falls back to C, the character type too), so such a category becomes C.UTF-8,
// which it was in effect. The language given to the pages stays the session's (systemLocaleName()).
class CharacterType {
public:
    enum class Kind { Missing, NotUtf8, Utf8 };
    struct Change {
        QByteArray name;
        std::optional<QByteArray> value; // none: the variable is removed
        bool operator==(const Change &other) const = default;
    };
    using Environment = std::function<QByteArray(const char *name)>;
    // What a locale name gives on this system: none (never generated), another codeset, or UTF-8.
    using Probe = std::function<Kind(const QByteArray &locale)>;

    // The changes that make the character type UTF-8 in environment: none when it is already.
    static QList<Change> changes(const Environment &environment, const Probe &probe);
    // Makes the changes in the process's environment (before QApplication) and says so under velmora.platform.
    static void apply();
    // The probe of the C library's locales.
    static Kind probe(const QByteArray &locale);
    // The categories besides LC_CTYPE that LC_ALL overrides, glibc's extra ones included.
    static const QList<QByteArray> &otherCategories();
};

} // namespace platform
