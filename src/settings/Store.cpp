/*
 * Works out the value in force for each setting from four layers: a managed machine file wins over
 * the user's file, which wins over a system machine file, which wins over the built-in default.
 * The machine files are parsed whole into m_system and m_managed and stay there until the next
 * reload(), while the user's file is looked up through SettingsFile at each call. m_values holds
 * the last effective values, so that reload() can compare and emit changed for the settings that
 * differ. A save calls reload() directly; once watchFiles() has run, file changes reach it through
 * a short timer.
 */
#include "settings/Store.h"

#include "settings/ProgramFiles.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QTimer>

namespace settings {

namespace {

Q_LOGGING_CATEGORY(lcLayers, "velmora.settings", QtWarningMsg)

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// The versions of the machine's files that were warned of, so that each damaged version is told once.
QHash<QString, QByteArray> &warnedVersions()
{
    static QHash<QString, QByteArray> versions;
    return versions;
}

void warnOnce(const QString &path, const QByteArray &bytes, const QString &why)
{
    // A file that cannot be opened is passed with empty bytes, so it counts as one version and is
    // told once, whatever the reason given.
    const QByteArray version = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    auto &warned = warnedVersions();
    if (warned.value(path) == version && warned.contains(path)) return;
    warned.insert(path, version);
    qCWarning(lcLayers).noquote() << QDir::toNativeSeparators(path) + u':' << why
                                  << "- the file is ignored until it is mended";
}

// A machine's file whole, or none (absent, or damaged and warned of). Lines are told by their number, never by
// their text, which may be a secret.
std::optional<QHash<Setting, QString>> readMachineFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        warnOnce(path, QByteArray(), QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        warnOnce(path, bytes, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
        return std::nullopt;
    }
    // Kept with its byte-order mark, so that every warning about this content hashes the same
    // bytes.
    const QByteArray whole = bytes;
    if (bytes.startsWith(Utf8Bom)) bytes.remove(0, Utf8Bom.size());
    // Stateless makes a sequence cut off at the end of the file an error instead of something held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        warnOnce(path, whole, QStringLiteral("it is not UTF-8 text"));
        return std::nullopt;
    }
    QHash<Setting, QString> values;
    const QStringList lines = QString(text).replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n').split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString number = QString::number(i + 1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        // Above 0 refuses both a line without "=" (-1) and one with an empty name (0).
        const Key *key = eq > 0 ? keyNamed(QStringView(line).left(eq)) : nullptr;
        if (!key) {
            warnOnce(path, whole,
                     QStringLiteral("line %1 is neither a comment nor an entry of a known setting").arg(number));
            return std::nullopt;
        }
        const QString value = line.sliced(eq + 1);
        // An empty value does not claim the name: after "X=" a later "X=5" still counts.
        // SettingsFile differs here, since there the first entry wins even when empty. Later
        // duplicates are skipped before the range check.
        if (value.isEmpty() || values.contains(key->setting)) continue;
        if (key->hasRange() && !key->number(value)) {
            warnOnce(path, whole,
                     QStringLiteral("line %1: %2 must be a whole number from %3 to %4")
                         .arg(number, key->nameString())
                         .arg(key->minimum)
                         .arg(key->maximum));
            return std::nullopt;
        }
        values.insert(key->setting, value);
    }
    // A good read forgets the damaged version, so the same damage is warned of again if it comes
    // back.
    warnedVersions().remove(path);
    return values;
}

} // namespace

Store::Store(Files files, QObject *parent) : QObject(parent), m_files(std::move(files))
{
    // Must come before effectiveValues(), which looks into the layers filled here.
    readMachineFiles();
    m_values = effectiveValues();
}

Store::Store(QString userFile, QObject *parent) : Store(Files{.user = std::move(userFile)}, parent) {}

Store::~Store() = default;

Store &Store::program()
{
    static Store store(Files{.user = settingsFilePath(),
                             .system = ProgramFiles::current().systemSettingsFiles(),
                             .managed = ProgramFiles::current().managedSettingsFiles()});
    return store;
}

// Merges per setting, not per file: with A in the first file and A and B in the second, A comes
// from the first and B from the second. A damaged file is passed over and the others still count.
Store::Layered Store::readLayer(const QStringList &paths)
{
    Layered layer;
    for (const QString &path : paths) {
        const std::optional<QHash<Setting, QString>> values = readMachineFile(path);
        if (!values) continue;
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            auto &slot = layer[static_cast<std::size_t>(it.key())];
            if (!slot) slot = it.value();
        }
    }
    return layer;
}

void Store::readMachineFiles()
{
    m_system = readLayer(m_files.system);
    m_managed = readLayer(m_files.managed);
}

QString Store::value(Setting setting, QString *error) const
{
    const auto index = static_cast<std::size_t>(setting);
    const Key &k = key(setting);
    // Read even when a managed value will win, so that *error tells the state of the user's file
    // in either case.
    const QString user = SettingsFile(m_files.user).readValue(k.nameString(), QString(), error);
    if (m_managed[index]) return *m_managed[index];
    // A user value counts only if effective() gives it back unchanged; otherwise the lower layers
    // decide.
    if (!user.isEmpty() && k.effective(user) == user) return user;
    return valueBelowUser(setting);
}

QString Store::valueBelowUser(Setting setting) const
{
    const std::optional<QString> &system = m_system[static_cast<std::size_t>(setting)];
    return system ? *system : key(setting).defaultString();
}

// Repeats the order of tests in value(); the two must change together, or the layer named would
// not be the one the value came from.
Store::Layer Store::layer(Setting setting) const
{
    const auto index = static_cast<std::size_t>(setting);
    if (m_managed[index]) return Layer::Managed;
    const Key &k = key(setting);
    const QString user = SettingsFile(m_files.user).readValue(k.nameString(), QString());
    if (!user.isEmpty() && k.effective(user) == user) return Layer::User;
    return m_system[index] ? Layer::System : Layer::Default;
}

int Store::number(Setting setting) const
{
    const Key &k = key(setting);
    return k.number(value(setting)).value_or(k.number(k.defaultString()).value_or(0));
}

Store::Values Store::effectiveValues() const
{
    Values values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = value(keys::All[i].setting);
    return values;
}

// Locked settings are left out without an error. An empty value deletes the user's entry, which
// lets the layer below show through. Listeners have had their changed signals by the time this
// returns true.
bool Store::save(const QList<std::pair<Setting, QString>> &values, QString *error)
{
    QList<std::pair<QString, QString>> entries;
    entries.reserve(values.size());
    for (const auto &[setting, value] : values)
        if (!isLocked(setting)) entries.append({key(setting).nameString(), value});
    if (!SettingsFile(m_files.user).writeValues(entries, error)) return false;
    reload();
    return true;
}

void Store::reload()
{
    readMachineFiles();
    const Values now = effectiveValues();
    // The new values are stored before any signal, so a slot that calls reload() again compares
    // with them and does not repeat the same changes.
    const Values before = std::exchange(m_values, now);
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != before[i]) Q_EMIT changed(keys::All[i].setting);
    updateWatch();
}

void Store::watchFiles()
{
    if (m_watcher) return;
    m_watcher = new QFileSystemWatcher(this);
    // A save replaces a file by renaming another over it, and an editor may write it in steps: one reload for a
    // burst of changes.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(50);
    connect(m_pause, &QTimer::timeout, this, &Store::reload);
    // Each change restarts the timer: changes at 0, 30 and 60 ms give one reload at about 110 ms.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_pause, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_pause, qOverload<>(&QTimer::start));
    // The program's store outlives the application object, whose event loop the watch needs: the watch ends with
    // the event loop.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // With the pointer null, updateWatch() returns at once, so a save or reload after this
            // still works.
            delete std::exchange(m_watcher, nullptr);
            delete std::exchange(m_pause, nullptr);
        });
    updateWatch();
}

void Store::updateWatch()
{
    if (!m_watcher) return;
    // The files that exist, and the folders that hold (or would hold) them, so that a file made or put in place
    // later is seen too.
    QStringList wanted;
    const auto add = [&wanted](const QString &path) {
        if (QFileInfo::exists(path) && !wanted.contains(path)) wanted.append(path);
    };
    QStringList all = m_files.system + m_files.managed;
    all.prepend(m_files.user);
    for (const QString &path : std::as_const(all)) {
        add(path);
        add(QFileInfo(path).absolutePath());
    }
    // The watcher stops following a file once it is removed or renamed; comparing with what it
    // still holds adds such a path again.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &path : watched)
        if (!wanted.contains(path)) m_watcher->removePath(path);
    for (const QString &path : std::as_const(wanted))
        if (!watched.contains(path)) m_watcher->addPath(path);
}

QString Store::layerName(Layer layer)
{
    switch (layer) {
    case Layer::System:
        return QStringLiteral("system");
    case Layer::User:
        return QStringLiteral("user");
    case Layer::Managed:
        return QStringLiteral("managed");
    case Layer::Default:
        break;
    }
    return QStringLiteral("default");
}

} // namespace settings
