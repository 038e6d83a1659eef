#pragma once

#include <QString>
#include <QStringList>

// settings.dat: UTF-8 text of name=value lines. Reading skips a leading byte-order mark and splits lines at
// CR LF, lone CR and lone LF; names are matched without regard to case and the first match wins; values are
// taken verbatim. A save writes the byte-order mark and every line with CR LF, keeps every other line in its
// place, and replaces the file in one step, so a crash or a full disk during a save leaves the old file whole; the
// temporary files that an interrupted save leaves beside it are removed by the next save.
//
// Errors never throw and never touch the file: they come back as a Turkish text for the caller to show.
class TSettingsFile {
public:
    explicit TSettingsFile(QString path);

    const QString &path() const { return FPath; }

    // The value of Name, or Default when there is no file, no entry or an empty value. A file that cannot be
    // read or is not valid UTF-8 also gives Default, and the message in *Error (cleared on success).
    QString readValue(const QString &Name, const QString &Default, QString *Error = nullptr) const;

    // Sets Name's first entry to Value in place, or appends it; an empty Value deletes every entry of Name, so that no
    // duplicate brings the value back. The file is rewritten even when nothing changed. A name that is empty or holds
    // "=", CR or LF, and a value that holds CR or LF, are refused, since they could not be read back as the same
    // entry. On failure: false, the message in *Error (cleared on success) and the file as it was.
    bool writeValue(const QString &Name, const QString &Value, QString *Error = nullptr) const;

private:
    // The file's lines; no file gives none. False with the reason when it cannot be read or decoded.
    bool loadLines(QStringList &Lines, QString &Reason) const;

    QString FPath;
};

// The settings file beside the executable, computed afresh at every call.
QString Fn_IniStorageFile();

QString IniFileReadValue(const QString &Name, const QString &Default, QString *Error = nullptr);
bool IniFileWriteValue(const QString &Name, const QString &Value, QString *Error = nullptr);
