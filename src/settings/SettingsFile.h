#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace settings {

// settings.dat: UTF-8 text of name=value lines. Reading skips a leading byte-order mark and splits lines at
// CR LF, lone CR and lone LF; names are matched without regard to case and the first match wins; values are
// taken verbatim. A line that is not UTF-8 (an editor that saved it in Turkish Windows-1254 or ISO-8859-9) is read
// as Windows-1254 where its bytes are that, and is otherwise no entry; each such line is warned of once, by its
// number. A save writes the byte-order mark and every line in UTF-8 with CR LF (a line that could not be read keeps
// its bytes), keeps every other line in its place, and replaces the file in one step, so a crash or a full disk during
// a save leaves the old file whole; the temporary files that an interrupted save leaves beside it are removed by the
// next save.
//
// What a read found is kept for the process while the file stays the same unchanged file, so that a large file is not
// read again for every value; a change by another program is seen at the next read.
//
// Errors never throw and never touch the file: they come back as a Turkish text for the caller to show.
class SettingsFile {
    Q_DECLARE_TR_FUNCTIONS(SettingsFile)

public:
    explicit SettingsFile(QString path);

    const QString &path() const { return m_path; }

    // The value of name, or defaultValue when there is no file, no entry or an empty value. A file that cannot be
    // read also gives defaultValue, and the message in *error (cleared on success).
    QString readValue(const QString &name, const QString &defaultValue, QString *error = nullptr) const;

    // Sets name's first entry to value in place, or appends it; an empty value deletes every entry of name, so that no
    // duplicate brings the value back. The file is rewritten even when nothing changed. A name that is empty or holds
    // "=", CR or LF, and a value that holds CR or LF, are refused, since they could not be read back as the same
    // entry. On failure: false, the message in *error (cleared on success) and the file as it was.
    bool writeValue(const QString &name, const QString &value, QString *error = nullptr) const;

    // Sets several entries as writeValue sets one, in the order given, with one save: the file is written once, and
    // not at all when any name or value is refused.
    bool writeValues(const QList<std::pair<QString, QString>> &entries, QString *error = nullptr) const;

private:
    QString m_path;
};

// The settings file where the program keeps its files (settings::ProgramFiles).
QString settingsFilePath();

QString readValue(const QString &name, const QString &defaultValue, QString *error = nullptr);
bool writeValue(const QString &name, const QString &value, QString *error = nullptr);

} // namespace settings
