/*
 * Sums the proportional memory of this process and its descendants, and reads the system's memory
 * totals, from text under /proc. usedBytes() maps each pid to its parent, lets tree() pick the
 * descendants and adds up their figures; system() goes through parseMeminfo(), whose result
 * loadPercent() takes. Nothing is kept between calls. Processes may end between the steps, so text
 * that cannot be read turns into -1 and is left out of the sum.
 */
#include "platform/ProcessMemory.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace platform {
namespace {

QByteArray readProc(const QString &path)
{
    QFile file(path);
    // /proc files report no size: read to the end.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

qint64 ProcessMemory::kilobyteField(const QByteArray &text, const QByteArray &name)
{
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The whole label has to match, so "Pss" does not take the line "Pss_Anon:".
        if (colon <= 0 || line.left(colon).trimmed() != name) continue;
        // simplified() squeezes the padding, so "MemTotal:    16 kB" splits into "16" and "kB" and
        // gives 16384.
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (!ok || value < 0) return -1;
        const QByteArray unit = parts.value(1).toLower();
        if (unit.isEmpty()) return value;
        if (unit != "kb") return -1;
        return value * 1024;
    }
    return -1;
}

ProcessMemory::System ProcessMemory::parseMeminfo(const QByteArray &text)
{
    System s;
    const qint64 total = kilobyteField(text, "MemTotal");
    const qint64 available = kilobyteField(text, "MemAvailable");
    // A total of zero is refused because loadPercent() divides by it; zero available is a valid
    // reading.
    if (total <= 0 || available < 0) return s;
    s.totalBytes = quint64(total);
    s.availableBytes = quint64(available);
    s.valid = true;
    return s;
}

qint64 ProcessMemory::parentPid(const QByteArray &stat)
{
    // The command may hold a ")" itself, so the last one counts: "42 (a) b) S 7" leaves "S 7", and
    // index 1 is the parent, 7.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return -1;
    // After ") ": the state (field 3), then the parent (field 4).
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool ok = false;
    const qint64 parent = fields.value(1).toLongLong(&ok);
    return ok ? parent : -1;
}

QList<qint64> ProcessMemory::tree(qint64 root, const QHash<qint64, qint64> &parents)
{
    // The list is also the queue: it grows while it is walked. Root 1 with the parents 2->1, 3->2
    // and 4->9 gives 1, 2, 3.
    QList<qint64> out{root};
    // Breadth first; a pid is taken once, so a cycle in stale data cannot loop.
    for (qsizetype i = 0; i < out.size(); ++i)
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == out.at(i) && !out.contains(it.key())) out.append(it.key());
    return out;
}

quint64 ProcessMemory::usedBytes()
{
    QHash<qint64, qint64> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) continue;
        const qint64 parent = parentPid(readProc(QStringLiteral("/proc/") + entry + QStringLiteral("/stat")));
        if (parent >= 0) parents.insert(pid, parent);
    }
    quint64 sum = 0;
    for (qint64 pid : tree(qint64(::getpid()), parents)) {
        const qint64 pss =
            kilobyteField(readProc(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)), QByteArrayLiteral("Pss"));
        if (pss > 0) sum += quint64(pss);
    }
    return sum;
}

ProcessMemory::System ProcessMemory::system()
{
    return parseMeminfo(readProc(QStringLiteral("/proc/meminfo")));
}

int ProcessMemory::loadPercent(const System &system)
{
    // The values are unsigned: more available than total would wrap to a huge number.
    if (!system.valid || system.totalBytes == 0 || system.availableBytes > system.totalBytes) return 0;
    // Multiplies first to keep the fraction: 8000 total with 6000 available gives 25.
    return int((system.totalBytes - system.availableBytes) * 100 / system.totalBytes);
}

} // namespace platform
