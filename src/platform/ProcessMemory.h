#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QtGlobal>

namespace platform {

// Memory figures of this program and of the system, from /proc.
class ProcessMemory {
public:
    struct System {
        quint64 totalBytes = 0;
        quint64 availableBytes = 0;
        bool valid = false;
    };

    // The proportional set size of this process and of all its descendants (the engine's helper
    // processes), in bytes: shared pages count once across the tree.
    static quint64 usedBytes();
    // MemTotal and MemAvailable of /proc/meminfo.
    static System system();
    // (total - available) * 100 / total; 0 without a total.
    static int loadPercent(const System &system);

    // Parsers of /proc text, kept apart so they can be checked on fixed text.
    // The value of "name:" in kB-valued text (meminfo, smaps_rollup) as bytes; -1 when absent.
    static qint64 kilobyteField(const QByteArray &text, const QByteArray &name);
    static System parseMeminfo(const QByteArray &text);
    // The parent's process id from the text of /proc/<pid>/stat (field 4, after the command's closing
    // parenthesis, which may itself hold spaces and parentheses); -1 when unreadable.
    static qint64 parentPid(const QByteArray &stat);
    // The processes in parents (pid -> parent pid) that descend from root, root included.
    static QList<qint64> tree(qint64 root, const QHash<qint64, qint64> &parents);
};

} // namespace platform
