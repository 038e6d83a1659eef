#pragma once

#include <QByteArray>
#include <QString>

namespace settings {

// Writes a file whole or not at all: the bytes go to a new file beside the old one, which replaces it only once
// every byte has reached the disk. On any failure the old file stays as it was and the new one is removed.
class WholeFileWrite {
public:
    enum class Failure { None, Open, Write, Commit };

    static WholeFileWrite write(const QString &path, const QByteArray &bytes);

    bool ok() const { return m_failure == Failure::None; }
    // The step that failed, and the system's reason.
    Failure failure() const { return m_failure; }
    const QString &reason() const { return m_reason; }

private:
    WholeFileWrite(Failure failure, QString reason);

    Failure m_failure;
    QString m_reason;
};

} // namespace settings
