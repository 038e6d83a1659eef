#pragma once
// What the benchmarks share: waiting on the event loop, the process tree's memory, exposure times and
// the printing of a latency distribution.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// Runs the event loop until done() holds or ms have passed; done()'s last answer.
inline bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Proportional set size of this process and all its descendants, in MiB (shared pages counted once).
inline double treePssMiB(int *processes = nullptr)
{
    QList<qint64> tree{QCoreApplication::applicationPid()};
    for (int i = 0; i < tree.size(); ++i)
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool ok = false;
            const qint64 pid = entry.toLongLong(&ok);
            if (!ok) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            if (text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == tree.at(i) &&
                !tree.contains(pid))
                tree.append(pid);
        }
    double kib = 0;
    if (processes) *processes = int(tree.size());
    for (qint64 pid : tree) {
        QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("Pss:")) kib += line.mid(4).trimmed().split(' ').value(0).toDouble();
    }
    return kib / 1024;
}

// Median, p10, p90 and p99 of times in milliseconds, one line.
inline void reportMs(const char *name, std::vector<double> v)
{
    if (v.empty()) {
        std::printf("%-34s no figures\n", name);
        return;
    }
    std::sort(v.begin(), v.end());
    const auto at = [&](double p) { return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))]; };
    std::printf("%-34s median %7.2f ms  p10 %7.2f  p90 %7.2f  p99 %7.2f  (n=%zu)\n", name, at(0.5), at(0.1), at(0.9),
                at(0.99), v.size());
}

// The first exposure on clock of a window whose title starts with prefix (the measured pop-up's), or is it when
// wholeTitle is set.
class ExposeWatch : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    QString prefix = QStringLiteral("Ölçüm");
    bool wholeTitle = false;
    qint64 exposedAt = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && exposedAt < 0) {
            if (auto *w = qobject_cast<QWindow *>(o); w && w->isExposed() && matches(w->title()))
                exposedAt = clock->nsecsElapsed();
        }
        return false;
    }

private:
    bool matches(const QString &title) const { return wholeTitle ? title == prefix : title.startsWith(prefix); }
};

} // namespace bench
