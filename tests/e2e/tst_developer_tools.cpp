// The developer tools switched off by the settings, in the real program: the page menu holds the browser's own
// items only, F12 does nothing, no renderer runs but the page's and the DevTools channel's that the notices need;
// switched on again in the settings file, they are back without a restart.
#include "ProgramHarness.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace e2e;
using namespace Qt::StringLiterals;

namespace {

void key(const QString &keys)
{
    runTool(u"xdotool"_s, {u"key"_s, keys});
}

void rightClickAt(const QPoint &p)
{
    runTool(u"xdotool"_s, {u"mousemove"_s, QString::number(p.x()), QString::number(p.y()), u"click"_s, u"3"_s});
}

void writeSettings(const QString &dir, const QByteArray &lines)
{
    QFile file(dir + u"/settings.dat"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(lines) == lines.size());
}

// The renderers of the program: the children of the engine's zygotes, which are the program's children.
QList<qint64> renderers(qint64 program)
{
    QHash<qint64, qint64> parents;
    QSet<qint64> zygotes;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(0) == "Z") continue;
        parents.insert(pid, fields.at(1).toLongLong());
        if (fields.at(1).toLongLong() == program && cmdline.readAll().contains("--type=zygote")) zygotes.insert(pid);
    }
    QList<qint64> result;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        if (zygotes.contains(it.value())) result.append(it.key());
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

class TestDeveloperTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_x.ok()); }
    void offAndOnAgain();

private:
    // The page menu's height, opened with a right-click in the page and closed again.
    int pageMenuHeight(qint64 pid, const XWindow &main)
    {
        const QList<XWindow> before = m_x.allWindowsOf(pid);
        rightClickAt(main.geometry.topLeft() + QPoint(main.geometry.width() / 3, main.geometry.height() / 2));
        XWindow menu;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const XWindow &w : m_x.allWindowsOf(pid))
                    if (!std::any_of(before.cbegin(), before.cend(), [&](const XWindow &b) { return b.id == w.id; }) &&
                        w.geometry.height() > 20)
                        menu = w;
                return menu.id != 0;
            },
            10000);
        if (!shown) return -1;
        key(u"Escape"_s);
        if (!QTest::qWaitFor([&] { return !m_x.isViewable(menu.id); }, 10000)) return -1;
        return menu.geometry.height();
    }
    X11 m_x;
};

void TestDeveloperTools::offAndOnAgain()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(u"/"_s), false);
    const QByteArray home = "\xEF\xBB\xBFPROGRAM_ANASAYFA=" + server.url(u"/"_s).toString().toUtf8() + "\r\n";
    writeSettings(program.dir(), home + "PROGRAM_GELISTIRICI_ARACLARI=0\r\n");
    // No settings of this machine's: only the program's own file counts.
    QTemporaryDir machine;
    program.setEnvironment(u"XDG_CONFIG_DIRS"_s, machine.path());
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(server.clients() >= 1, 30000);
    const XWindow main = m_x.windowsOf(program.pid(), MainCaption).value(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main.id, 10000);

    // The page's renderer and the two of the DevTools channel, which tells the notices' frames; nothing more.
    QTRY_COMPARE_WITH_TIMEOUT(renderers(program.pid()).size(), qsizetype(3), 30000);
    const QList<qint64> withoutTools = renderers(program.pid());
    const int plainMenu = pageMenuHeight(program.pid(), main);
    QVERIFY(plainMenu > 0);
    // F12 opens no DevTools panel, whose page would have a renderer of its own.
    key(u"F12"_s);
    QCOMPARE(pageMenuHeight(program.pid(), main), plainMenu);

    // On again, in the same file: the page menu has its developer block again, and the F12 pressed while the tools
    // were off opened nothing meanwhile.
    writeSettings(program.dir(), home + "PROGRAM_GELISTIRICI_ARACLARI=1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(pageMenuHeight(program.pid(), main) > plainMenu + 100, 20000);
    QCOMPARE(renderers(program.pid()), withoutTools);
    // F12 opens the DevTools panel, whose page has a renderer of its own.
    key(u"F12"_s);
    QTRY_COMPARE_WITH_TIMEOUT(renderers(program.pid()).size(), withoutTools.size() + 1, 20000);
}

QTEST_MAIN(TestDeveloperTools)
#include "tst_developer_tools.moc"
