#include "settings/WholeFileWrite.h"

#include <QSaveFile>

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace settings {

WholeFileWrite::WholeFileWrite(Failure failure, QString reason) : m_failure(failure), m_reason(std::move(reason)) {}

WholeFileWrite WholeFileWrite::write(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes a file beside the old one, syncs it and renames it over the old one, keeping the old
    // file's permissions; it refuses an existing file that is not writable.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {Failure::Open, file.errorString()};

    // QFileDevice keeps small writes in its buffer and reports them written; QSaveFile::commit() writes that buffer
    // out but goes on to the rename when that fails (a full disk then leaves an empty file in place of the old one).
    // So the buffer is flushed and synced here, and any failure cancels the save.
    const auto cancel = [&file](const QString &reason) {
        file.cancelWriting();
        return WholeFileWrite(Failure::Write, reason);
    };
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return cancel(file.errorString());
    if (::fsync(file.handle()) != 0) return cancel(qt_error_string(errno));

    errno = 0;
    if (!file.commit()) {
        // QSaveFile reports a failed rename without the system's reason; errno still holds it.
        const int commitErrno = errno;
        return {Failure::Commit, file.error() != QFileDevice::WriteError && commitErrno != 0
                                     ? qt_error_string(commitErrno)
                                     : file.errorString()};
    }
    return {Failure::None, QString()};
}

} // namespace settings
