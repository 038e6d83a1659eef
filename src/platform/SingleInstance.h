#pragma once

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace platform {

// One running program per user and cache folder: two would fight over the hot key and corrupt the
// browser's cache. The primary holds an flock on a file in a directory only this user can reach; the
// kernel drops it when the process ends however it ends, so a crashed instance never blocks the next
// start. A later start asks the primary, over a local socket beside the lock, to show its window.
//
// Start-up order: tryBecomePrimary() before the browser profile is opened; when it fails, notifyPrimary()
// and end with exit code 0 if it was delivered.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the lock and socket files; keyFor() gives a safe one.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // "velmora-alarm-" and 16 hex digits of the SHA-256 of the canonical folder, the one that holds the
    // instance's cache (ProgramFiles::instanceDirectory()): each unpacked copy of the program, and each
    // user of an installed one, is its own instance.
    static QString keyFor(const QString &appDir);

    // The directory for the lock and the socket: runtimeDir ($XDG_RUNTIME_DIR) when it is ours and 0700,
    // else <fallbackParent>/velmora-alarm-<uid>, created 0700 and checked (a directory, not a symlink,
    // ours, 0700). Empty when neither can be trusted; *why then says what was wrong.
    static QString userDirectory(const QString &runtimeDir, const QString &fallbackParent, QString *why = nullptr);

    // True when this object now holds the lock (it then listens for later starts); false when another
    // instance holds it, or when the check cannot be made safely (errorString() then tells why).
    bool tryBecomePrimary();

    // For a later start: asks the primary to show itself and waits for its acknowledgement. Retries while
    // the primary is still starting (locked, not yet listening), up to timeoutMs. Blocks. activationToken:
    // the later start's xdg-activation token, which lets the primary's window come forward on Wayland;
    // one of other characters than printable ASCII is not handed over.
    bool notifyPrimary(int timeoutMs = 3000, const QByteArray &activationToken = QByteArray());
    // The longest token handed over.
    static constexpr int MaxTokenSize = 1024;

    bool isPrimary() const { return m_lockFd >= 0; }
    // Stops listening and gives the lock up, so that a successor can take it while this process ends.
    void release();
    // Empty when the lock could be taken, or was refused only because another instance holds it.
    QString errorString() const { return m_error; }
    // Empty when no trustworthy directory was found.
    QString lockFilePath() const;
    QString serverPath() const;

Q_SIGNALS:
    // A later start asked for the window, with its activation token (empty when it had none).
    void activationRequested(const QString &activationToken);

private:
    void acceptConnections();
    void readRequest(QLocalSocket *socket);

    QString m_key;
    QString m_dir;
    QString m_error;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace platform
