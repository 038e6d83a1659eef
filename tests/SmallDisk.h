#pragma once
// A small file system of its own (tmpfs) on a fresh folder, for as long as the object lives, so that a test can
// fill a disk. Mounting needs root (CI runs as root); without it isMounted() is false and why() says why.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_why = QStringLiteral("cannot mount a tmpfs (%1); needs root")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() { unmount(); }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes up every block that is left with the file name; true when the disk is full.
    bool fill(const QString &name = QStringLiteral("filler"))
    {
        const int fd = ::open(QFile::encodeName(filePath(name)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, 'f');
        bool full = false;
        for (;;) {
            if (::write(fd, block.constData(), size_t(block.size())) >= 0) continue;
            full = errno == ENOSPC;
            if (errno != EINTR) break;
        }
        // The last partial block, byte by byte.
        while (full && ::write(fd, "f", 1) == 1) {
        }
        ::close(fd);
        return full;
    }

    void unmount()
    {
        if (!m_mounted) return;
        // Lazily, so that a file some process still holds open does not keep the mount.
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        m_mounted = false;
    }

private:
    QTemporaryDir m_dir;
    QString m_why;
    bool m_mounted = false;
};
