/*
 * Turns the program's arguments into one action and, for the actions that only print something,
 * writes the answer and gives the exit status. parse() fills in action and, for a refusal, the
 * argument at fault; answer() then picks the text and the stream from them. Options meant for Qt
 * or the web engine are only stepped over, so that they do not count as mistakes. The caller has
 * to look at action before it calls answer(), since Run also yields 0.
 */
#include "app/CommandLine.h"

#include "app/Version.h"
#include "settings/Store.h"

#include <QFileInfo>

#include <cstdio>

namespace app {

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform), which it reads itself.
const QStringList QtOptionsWithValue =
    QStringLiteral("platform platformpluginpath platformtheme plugin qwindowgeometry geometry qwindowtitle title "
                   "qwindowicon icon session display name visual style stylesheet qmljsdebugger")
        .split(QLatin1Char(' '));
// Unlike the options above, these take no value, so the argument after them is looked at in its
// own right. Both lists hold names without dashes, as parse() compares them.
const QStringList QtFlags =
    QStringLiteral("reverse widgetcount nograb dograb sync testability").split(QLatin1Char(' '));

void write(std::FILE *stream, const QString &text)
{
    // The text goes out in the locale's encoding, the counterpart of fromLocal8Bit() in parse(),
    // and is flushed at once rather than left in the buffer.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    bool help = false;
    bool version = false;
    bool settings = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Options before this point still count: "--help --webEngineArgs -x" asks for help, though
        // "-x" by itself would be refused.
        if (arg == QLatin1String("--webEngineArgs")) break;
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            version = true;
            continue;
        }
        if (arg == QLatin1String("--settings")) {
            settings = true;
            continue;
        }
        const bool twoDashes = arg.startsWith(QLatin1String("--"));
        // A lone "-" is too short to be an option and falls through to the refusal.
        if (arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            const QString body = arg.mid(twoDashes ? 2 : 1);
            const qsizetype equals = body.indexOf(QLatin1Char('='));
            const QString name = equals < 0 ? body : body.left(equals);
            if (QtOptionsWithValue.contains(name)) {
                // "-platform=xcb" carries its value, while "-platform xcb" needs the extra step,
                // or "xcb" would be refused as a stray argument. If the option comes last, the
                // step just ends the loop.
                if (equals < 0) ++i; // the value is the next argument
                continue;
            }
            if (QtFlags.contains(name) || twoDashes) continue;
        }
        // A refusal returns at once and so wins over options already seen: "--help foo" refuses
        // "foo".
        result.action = Action::Refuse;
        result.refused = arg;
        return result;
    }
    // The order of the tests decides, not that of the arguments: "--settings --help" shows the
    // help. With none of the three, action stays Run.
    if (help)
        result.action = Action::Help;
    else if (version)
        result.action = Action::Version;
    else if (settings)
        result.action = Action::Settings;
    return result;
}

CommandLine CommandLine::parse(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return parse(arguments);
}

QString CommandLine::versionText()
{
    return QStringLiteral("Velmora Alarm s") + version();
}

QString CommandLine::helpText()
{
    // The options and the exit code 2 named here repeat what parse() and answer() do, so a change
    // there must be made here too.
    return tr(
        "Kullanım: velmora-alarm [SEÇENEK]...\n"
        "Yardım masası web uygulamasını gösterir; sayfanın bildirimlerini ekranın köşesinde açılır pencere\n"
        "ve sesle duyurur. Pencere kapatıldığında program bildirim alanında (tepside) çalışmaya devam eder.\n"
        "\n"
        "Seçenekler:\n"
        "  -h, --help     bu yardımı gösterir ve çıkar\n"
        "      --version  sürümü gösterir ve çıkar\n"
        "      --settings her ayarın geçerli değerini ve hangi dosyadan geldiğini yazar ve çıkar\n"
        "\n"
        "Qt'nin seçenekleri (-platform, -display, -style, -session ...; bir ya da iki çizgiyle) ve iki\n"
        "çizgiyle başlayan diğer bütün seçenekler tarayıcı motorunun anahtarlarıdır (--disable-gpu,\n"
        "--no-sandbox ...) ve olduğu gibi geçer; uzak hata ayıklama anahtarları (--remote-debugging-...)\n"
        "yok sayılır. Başka tek çizgili seçenekler ve seçenek olmayan argümanlar reddedilir (çıkış kodu 2).\n"
        "\n"
        "Dosyalar: kurulu program ayarlarını ve sertifikalarını $XDG_CONFIG_HOME/velmora-alarm/ içinde\n"
        "(settings.dat, certs/), önbelleğini $XDG_CACHE_HOME/velmora-alarm/ içinde tutar; kendi notify.wav\n"
        "dosyanız da oraya konabilir. Başka bir klasörden (ör. açılmış bir arşivden) çalışan program bunların\n"
        "hepsini çalıştırılabilir dosyanın yanında tutar. Yöneticinin varsayılanları ve kilitli ayarları\n"
        "$XDG_CONFIG_DIRS klasörlerinde (yoksa /etc/xdg) velmora-alarm/settings.dat ve managed.dat dosyalarıdır.\n");
}

QString CommandLine::settingsText(const settings::Store &store)
{
    using Layer = settings::Store::Layer;
    const auto fileLine = [](Layer layer, const QString &path) {
        // Missing files are listed as well, so that the reader sees where one would be looked for.
        const QString state = QFileInfo::exists(path) ? QString() : QStringLiteral(" (absent)");
        return QStringLiteral("# %1 %2%3\n").arg(settings::Store::layerName(layer) + u':', -9).arg(path, state);
    };
    QString text;
    for (const QString &path : store.files().managed)
        text += fileLine(Layer::Managed, path);
    text += fileLine(Layer::User, store.files().user);
    for (const QString &path : store.files().system)
        text += fileLine(Layer::System, path);
    for (const settings::Key &key : settings::keys::All) {
        const QString value = store.value(key.setting);
        // The mask has a fixed length and so does not give away the secret's. An empty secret
        // stays empty, which shows that it is not set.
        const QString shown = key.secret && !value.isEmpty() ? QStringLiteral("********") : value;
        // Name and value go in through one arg() call, so a "%1" inside a value is printed as it
        // is and not taken for a placeholder.
        text += QStringLiteral("%1 %2=%3\n")
                    .arg(settings::Store::layerName(store.layer(key.setting)), -8)
                    .arg(key.nameString(), shown);
    }
    return text;
}

QString CommandLine::refusalText() const
{
    QString what;
    // A lone "-" gets the wording for an unexpected argument, in line with parse().
    if (refused.startsWith(QLatin1Char('-')) && refused.size() > 1)
        what = tr("bilinmeyen seçenek: %1").arg(refused);
    else
        what = tr("beklenmeyen argüman: %1 (program dosya ya da adres almaz)").arg(refused);
    return QStringLiteral("velmora-alarm: ") + what + u'\n' + tr("Kullanım için: velmora-alarm --help") + u'\n';
}

int CommandLine::answer() const
{
    switch (action) {
    case Action::Help:
        write(stdout, helpText());
        return 0;
    case Action::Version:
        write(stdout, versionText() + QLatin1Char('\n'));
        return 0;
    case Action::Settings:
        // The settings store is asked for in this case alone; help and version do without it.
        write(stdout, settingsText(settings::Store::program()));
        return 0;
    case Action::Refuse:
        write(stderr, refusalText());
        return 2;
    case Action::Run:
        break;
    }
    return 0;
}

} // namespace app
