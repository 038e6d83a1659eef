// Shared by the package tests: the Debian package unpacked into a folder of the test's own, and the
// tools that look at it.
#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace package {

inline QString packageFile()
{
    return QStringLiteral(VELMORA_PACKAGE_FILE);
}
inline QString desktopId()
{
    return QStringLiteral(VELMORA_DESKTOP_ID);
}

struct ToolRun {
    int status = -1; // -1: did not run or crashed
    QString output;  // standard output and error together
};

inline ToolRun runTool(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    ToolRun result;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
    }
    result.output = QString::fromUtf8(p.readAll());
    if (p.exitStatus() == QProcess::NormalExit && p.error() != QProcess::FailedToStart) result.status = p.exitCode();
    return result;
}

inline bool haveTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The package's files under root(), as `dpkg-deb -x` lays them out.
class Unpacked {
public:
    Unpacked()
    {
        if (m_dir.isValid() && QFileInfo::exists(packageFile()))
            m_ok = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), packageFile(), m_dir.path()}).status == 0;
    }
    bool ok() const { return m_ok; }
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// The keys of a desktop entry's [Desktop Entry] group ("Name", "Name[tr]", ...).
inline QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return keys;
    bool inGroup = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace package
