#include "app/Watchdog.h"

#include "app/HangJudge.h"
#include "app/ProgramRestart.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWatchdog, "velmora.watchdog", QtWarningMsg)

namespace app {
namespace {

constexpr int BeatMs = 1000;
constexpr int LookMs = 1000;

// CLOCK_MONOTONIC stands still while the computer sleeps, as Qt's timers do: a suspend is no silence of
// the event loop. (CLOCK_BOOTTIME would count the sleep and take every wake-up for a hang.)
qint64 monotonicMs()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The parent of each process, read from /proc with the C library alone: Qt may be stuck in the main thread.
std::vector<std::pair<pid_t, pid_t>> processParents()
{
    std::vector<std::pair<pid_t, pid_t>> result;
    DIR *proc = ::opendir("/proc");
    if (!proc) return result;
    while (const struct dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char text[1024];
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n <= 0) continue;
        text[n] = '\0';
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const char *close = std::strrchr(text, ')');
        char state = 0;
        long parent = 0;
        if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2) result.emplace_back(pid_t(pid), parent);
    }
    ::closedir(proc);
    return result;
}

// This process's descendants (the engine's zygotes, their renderers, the GPU and utility processes), all
// but the subtree of spare.
std::vector<pid_t> descendants(pid_t spare)
{
    const std::vector<std::pair<pid_t, pid_t>> parents = processParents();
    std::vector<pid_t> tree{::getpid()};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto &[pid, parent] : parents)
            if (parent == tree[i] && pid != spare) tree.push_back(pid);
    tree.erase(tree.begin());
    return tree;
}

void killDescendants(pid_t spare)
{
    // Stopped first, so that none forks a process the second look would miss; a stopped process keeps
    // its parent, so the second look finds the whole tree.
    for (const pid_t pid : descendants(spare))
        ::kill(pid, SIGSTOP);
    for (const pid_t pid : descendants(spare))
        ::kill(pid, SIGKILL);
}

int testHangPipe[2] = {-1, -1};

void onTestHangSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(testHangPipe[1], &c, 1);
}

std::string toLocal(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

Watchdog::Watchdog(std::function<bool()> hidden, QObject *parent)
    : QObject(parent), m_hidden(std::move(hidden)), m_heart(new QTimer(this)), m_timeoutMs(timeoutMs())
{
    m_heart->setInterval(BeatMs);
    connect(m_heart, &QTimer::timeout, this, &Watchdog::beat);
}

Watchdog::~Watchdog()
{
    stop();
}

int Watchdog::timeoutMs()
{
    bool ok = false;
    const int test = qEnvironmentVariableIntValue("VELMORA_TEST_WATCHDOG_MS", &ok);
    return ok && test >= 1000 && test < TimeoutMs ? test : TimeoutMs;
}

void Watchdog::start()
{
    if (m_thread.joinable()) return;
    const ProgramRestart::Command how = ProgramRestart::command();
    m_program = toLocal(how.program);
    m_directory = toLocal(how.workingDirectory);
    m_arguments = {m_program};
    for (const QString &argument : how.arguments)
        m_arguments.push_back(toLocal(argument));
    m_environment.clear();
    for (const QString &variable : how.environment)
        m_environment.push_back(toLocal(variable));
    beat();
    m_heart->start();
    m_stopping = false;
    m_thread = std::thread([this] { watch(); });
}

void Watchdog::stop()
{
    m_heart->stop();
    if (!m_thread.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Watchdog::beat()
{
    m_windowHidden = m_hidden && m_hidden();
    ++m_beats;
}

void Watchdog::watch()
{
    HangJudge judge(m_timeoutMs, LookMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    bool told = false;
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(LookMs));
        if (m_stopping) break;
        if (!judge.look(monotonicMs(), m_beats)) {
            if (told) qCWarning(lcWatchdog, "The program answers again");
            told = false;
            continue;
        }
        const std::optional<ProgramRestart::State> next =
            ProgramRestart::next(ProgramRestart::current(), m_windowHidden, QDateTime::currentSecsSinceEpoch());
        if (!next) {
            if (!told)
                qCWarning(lcWatchdog,
                          "The program has not answered for %d s, but it has started again too often to do so now",
                          int(judge.silentMs() / 1000));
            told = true;
            continue;
        }
        if (!restartHungProgram(*next, int(judge.silentMs() / 1000), !told)) told = true;
    }
}

bool Watchdog::restartHungProgram(ProgramRestart::State state, int silentSecs, bool tell)
{
    state.reason = ProgramRestart::Reason::Unresponsive;
    const std::string restart =
        std::string(ProgramRestart::Variable) + '=' + ProgramRestart::encode(state).toStdString();
    std::vector<char *> argv;
    for (std::string &argument : m_arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &variable : m_environment)
        envp.push_back(variable.data());
    envp.push_back(const_cast<char *>(restart.c_str()));
    envp.push_back(nullptr);

    // As a detached start: a session of its own, default signals, stdin from /dev/null, only the standard
    // descriptors (the engine's sockets and the lock stay behind).
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&files, 3);
    ::posix_spawn_file_actions_addchdir_np(&files, m_directory.c_str());
    ::posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t successor = 0;
    const int error = ::posix_spawn(&successor, m_program.c_str(), &files, &attributes, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&files);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        if (tell)
            qCWarning(lcWatchdog, "The program has not answered for %d s and could not start again: %s", silentSecs,
                      std::strerror(error));
        return false;
    }
    qCWarning(lcWatchdog, "The program has not answered for %d s: it starts again (process %d)", silentSecs,
              int(successor));
    killDescendants(successor);
    // The kernel frees the single-instance lock with this process; the successor waits for it.
    ::_exit(EXIT_FAILURE);
}

void Watchdog::installTestHang(QObject *parent)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_HANG_SIGNAL") || testHangPipe[0] >= 0) return;
    if (::pipe2(testHangPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action = {};
    action.sa_handler = onTestHangSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR2, &action, nullptr);
    auto *notifier = new QSocketNotifier(testHangPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
        qCWarning(lcWatchdog, "The main thread sleeps for good, as the test asked");
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    });
}

} // namespace app
