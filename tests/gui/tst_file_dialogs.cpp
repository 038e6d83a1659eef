// The file choosers of the program's pages against real pages on a local server: one file, several
// files, a folder, a save location; the filters of the accepted types, the default path, and
// cancellation. The dialogs are answered here, as a user would, on the modal dialog that appears.
#include "WebEngineTest.h"
#include "browser/BrowserPage.h"
#include "browser/Runtime.h"
#include "prompts/FileDialogs.h"
#include "prompts/FolderDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <functional>
#include <optional>

namespace {

// A page whose one control covers the viewport, so that a click anywhere is a user's click on it.
QByteArray inputPage(const QByteArray &attributes)
{
    // The attributes go into the tag as they are, so a caller can pass several at once. A chosen
    // file is logged by webkitRelativePath, which is empty unless a folder was picked, in which
    // case the plain name is used: choosing a.pdf logs files:["a.pdf"], while a folder gives
    // entries such as folder/one.txt.
    return "<html><body style='margin:0'><input id=f type=file " + attributes +
           " style='position:fixed;left:0;top:0;width:100vw;height:100vh'><script>"
           "f.onchange = () => console.log('files:' + JSON.stringify("
           "Array.from(f.files).map(x => x.webkitRelativePath || x.name)));"
           "</script></body></html>";
}

// The picker opens only from a user's gesture, hence the button. The script logs in steps:
// "picked:" once a path is chosen, "saved:" after the writer has closed, and "error:" with the
// exception's name if any step rejects, cancellation included.
const QByteArray savePage =
    "<html><body style='margin:0'><button id=b style='position:fixed;left:0;top:0;width:100vw;height:100vh'>save"
    "</button><script>b.onclick = async () => { try {"
    " const h = await showSaveFilePicker({suggestedName: 'report.txt',"
    "  types: [{description: 'Text', accept: {'text/plain': ['.txt']}}]});"
    " console.log('picked:' + h.name);"
    " const w = await h.createWritable(); await w.write('velmora'); await w.close();"
    " console.log('saved:' + h.name); } catch (e) { console.log('error:' + e.name); } };"
    "</script></body></html>";

// Runs action on the first modal dialog that shows up while it lives; the engine waits inside its call
// meanwhile, so only an event of the dialog's own loop can answer it.
class ModalAnswer {
public:
    // Polls every 50 ms for a visible modal widget instead of hooking the dialog's creation, so
    // the same class serves a QFileDialog and the program's own folder dialog. Variables the
    // action captures by reference must be declared before this object, so that they outlive its
    // timer.
    explicit ModalAnswer(std::function<void(QWidget *)> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, action = std::move(action)] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible()) return;
            // Stopped before the action runs: the action may spin the event loop itself, as
            // fillAndAccept does while it waits for the button, and a timer still running would
            // start the action a second time on the same dialog.
            m_timer.stop();
            // Set before the action, so it says that a dialog was found, not that the action
            // succeeded. A QVERIFY that fails inside the action marks the test as failed but
            // returns from the action alone.
            m_answered = true;
            action(dialog);
        });
        m_timer.start(50);
    }
    bool answered() const { return m_answered; }

private:
    // Destroying the object ends the polling, so an answer never carries over to a dialog of a
    // later test.
    QTimer m_timer;
    bool m_answered = false;
};

// Types names into the file-name field and presses the dialog's Open or Save button; returned gets
// what the dialog answers at that moment.
void fillAndAccept(QFileDialog *dialog, const QString &directory, const QString &names, QStringList *returned = nullptr)
{
    // The directory comes first because the names typed below are relative to it.
    dialog->setDirectory(directory);
    // "fileNameEdit" and "buttonBox" are the object names inside Qt's own widget dialog. A native
    // platform dialog has no such children, so these lookups need the Qt one.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(names);
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    // The standard button differs by mode, and asking the box for the one it does not have returns
    // null.
    QPushButton *accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                          : QDialogButtonBox::Open);
    QVERIFY(accept);
    // The button follows the dialog's view of the folder, which it reads in the background.
    QTRY_VERIFY(accept->isEnabled());
    // Read before the click, while the dialog is still open. openSeveralFiles compares this list,
    // order included, with what the page receives.
    if (returned) *returned = dialog->selectedFiles();
    accept->click();
}

QStringList fileNames(const QStringList &paths)
{
    // Order and duplicates are kept, so the result can be compared entry by entry with the page's
    // list.
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init and cleanup around each data row, not just around each test function, so
    // every row starts with a new view and page.
    void init();
    void cleanup();

    void dialogFilter_data();
    void dialogFilter();
    void openOneFile_data();
    void openOneFile();
    void openSeveralFiles();
    void chooseFolder();
    void folderChooserStartsAtDefaultPath();
    void saveToChosenFile();
    void saveStartsAtDefaultPath();
    void cancelGivesNothing_data();
    void cancelGivesNothing();

private:
    // Loads path in the view and clicks the page's control until the chooser has opened and been answered.
    bool openAndClick(const QByteArray &path, const ModalAnswer &answer);
    // The next console line of the page that starts with prefix, without the prefix.
    QString waitForLine(const QString &prefix);

    TestPageServer m_server;
    // Holds the files that the dialogs choose and save. The directory is removed with the test
    // object.
    QTemporaryDir m_files;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    browser::BrowserPage *m_page = nullptr;
    prompts::FileDialogs *m_dialogs = nullptr;
    // Console messages of the current page in order of arrival, filled by the connection made in
    // init and searched by waitForLine.
    QStringList m_lines;
};

void TestFileDialogs::initTestCase()
{
    QVERIFY(m_files.isValid());
    QDir dir(m_files.path());
    // The directories are made before the files, since opening a QFile for writing does not create
    // missing parents. "Documents" stays empty and serves as the default path in two tests.
    QVERIFY(dir.mkpath(QStringLiteral("folder")));
    QVERIFY(dir.mkpath(QStringLiteral("Documents")));
    for (const char *name : {"a.pdf", "b.txt", "c.txt", "folder/one.txt", "folder/two.pdf"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own relative name, so none of them is empty.
        file.write(name);
    }
    // The first two pages ask for the same two kinds of file, once by extension and once by media
    // type; openOneFile expects the same filters from both.
    m_server.pages["/one"] = inputPage("accept='.pdf,.txt'");
    m_server.pages["/one-types"] = inputPage("accept='application/pdf,text/plain'");
    m_server.pages["/several"] = inputPage("multiple");
    m_server.pages["/folder"] = inputPage("webkitdirectory");
    m_server.pages["/save"] = savePage;
    // Made without a storage name, the profile is off the record and keeps nothing on disk between
    // runs. It is shared by all the tests, while views and pages are replaced.
    m_profile = new QWebEngineProfile(this);
}

void TestFileDialogs::init()
{
    // Lines of an earlier page would otherwise satisfy waitForLine at once, since it searches from
    // the start of the list.
    m_lines.clear();
    m_view = new QWebEngineView;
    m_page = new browser::BrowserPage(m_profile, m_view);
    connect(m_page, &browser::BrowserPage::consoleMessage, this,
            [this](int, const QString &message) { m_lines.append(message); });
    m_view->setPage(m_page);
    m_view->resize(400, 300);
    // The view has to be on screen: openAndClick waits for its window to be exposed before it
    // loads anything.
    m_view->show();
    m_dialogs = new prompts::FileDialogs(m_view, m_view);
    m_dialogs->attach(m_page);
}

void TestFileDialogs::cleanup()
{
    // Just the view is deleted here; the page and the file dialogs were constructed with it. The
    // member pointers are not reset, so they must not be used until init has assigned them again.
    delete m_view;
}

bool TestFileDialogs::openAndClick(const QByteArray &path, const ModalAnswer &answer)
{
    if (!QTest::qWaitForWindowExposed(m_view)) return false;
    // The spy exists before load is called, so that even a very quick finish is counted.
    QSignalSpy loaded(m_page, &QWebEnginePage::loadFinished);
    m_page->load(m_server.url(path));
    // The signal's one argument tells whether the load succeeded, so a failed load stops here
    // instead of leading to a click on an error page.
    if (!loaded.wait(20000) || !loaded.first().first().toBool()) return false;
    // The view's input widget exists once the page has rendered.
    if (!QTest::qWaitFor([this] { return m_view->focusProxy() != nullptr; }, 10000)) return false;
    // One click: a fresh page takes it at once.
    QWidget *input = m_view->focusProxy();
    // The control covers the whole viewport, so the centre always hits it. The event goes to the
    // focus proxy because that widget, not the view, takes the page's input.
    QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());
    // This wait runs the event loop in which the click reaches the page and the chooser opens. The
    // dialog's own loop is nested inside it, so the wait resumes after the dialog has closed, and
    // the values recorded by the action are ready when this returns.
    return QTest::qWaitFor([&] { return answer.answered(); }, 10000);
}

QString TestFileDialogs::waitForLine(const QString &prefix)
{
    // Nothing is taken out of m_lines, so the search always starts at the first line since init
    // and two calls with one prefix return the same line. After 20 seconds without a match the
    // result is an empty string, which the caller's comparison then reports.
    QString found;
    const bool seen = QTest::qWaitFor(
        [&] {
            for (const QString &line : std::as_const(m_lines))
                if (line.startsWith(prefix)) {
                    // With the prefix "files:", the line files:["a.pdf"] yields ["a.pdf"], which
                    // can be parsed as JSON.
                    found = line.mid(prefix.size());
                    return true;
                }
            return false;
        },
        20000);
    if (!seen) qWarning() << "page said only" << m_lines;
    return found;
}

void TestFileDialogs::dialogFilter_data()
{
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("patterns"); // one space-separated pattern list per entry, "All files" left out
    QTest::newRow("nothing") << QStringList() << QStringList();
    // The upper-case .TXT is expected as *.txt, so extensions are brought to lower case, and each
    // accepted entry gets a filter of its own in the page's order.
    QTest::newRow("extensions") << QStringList{QStringLiteral(".pdf"), QStringLiteral(".TXT")}
                                << QStringList{QStringLiteral("*.pdf"), QStringLiteral("*.txt")};
    // An extension no media type is known for still has to give a usable pattern.
    QTest::newRow("unknown extension") << QStringList{QStringLiteral(".velmora")}
                                       << QStringList{QStringLiteral("*.velmora")};
    QTest::newRow("media types") << QStringList{QStringLiteral("application/pdf")}
                                 << QStringList{QStringLiteral("*.pdf")};
    // An unknown media type has no extension to offer, so it adds no entry at all: two accepted
    // types give one pattern here, plus "All files".
    QTest::newRow("unknown media type skipped")
        << QStringList{QStringLiteral("velmora/none"), QStringLiteral(".txt")} << QStringList{QStringLiteral("*.txt")};
}

void TestFileDialogs::dialogFilter()
{
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, patterns);
    const QStringList filters = prompts::FileDialogs::dialogFilter(accepted);
    // One more than the patterns, for the "All files" entry that comes last even when nothing is
    // accepted. The "extensions" row has two patterns and so expects three filters.
    QCOMPARE(filters.size(), patterns.size() + 1);
    QCOMPARE(filters.last(), QStringLiteral("All files (*)"));
    for (int i = 0; i < patterns.size(); ++i) {
        // QFileDialog takes the pattern from the parentheses at the end, as in "(*.pdf)". The text
        // before them depends on the system's media type names, so it is not compared.
        QVERIFY2(filters.at(i).endsWith(QLatin1Char('(') + patterns.at(i) + QLatin1Char(')')),
                 qPrintable(filters.at(i)));
        // A filter that began with the parenthesis would have no description for the user to read.
        QVERIFY2(!filters.at(i).startsWith(QLatin1Char('(')), qPrintable(filters.at(i)));
    }
}

void TestFileDialogs::openOneFile_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("extensions") << QByteArrayLiteral("/one");
    QTest::newRow("media types") << QByteArrayLiteral("/one-types");
}

void TestFileDialogs::openOneFile()
{
    QFETCH(QByteArray, path);
    QStringList filters;
    QString title;
    // Starts as a value the test does not expect, so the comparison below cannot pass unless the
    // action has run.
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        // Recorded here and compared after the dialog has closed, so that a mismatch does not keep
        // the dialog from being answered.
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        fileMode = dialog->fileMode();
        fillAndAccept(dialog, m_files.path(), QStringLiteral("a.pdf"));
    });
    QVERIFY(openAndClick(path, answer));
    QCOMPARE(waitForLine(QStringLiteral("files:")), QStringLiteral("[\"a.pdf\"]"));
    QCOMPARE(title, prompts::FileDialogs::openTitle());
    QCOMPARE(fileMode, QFileDialog::ExistingFile);
    // One filter for PDF, one for text and "All files", whichever way the page named the types.
    QCOMPARE(filters.size(), 3);
    QVERIFY2(filters.at(0).contains(QLatin1String("*.pdf")), qPrintable(filters.join(QLatin1String(" | "))));
    QVERIFY2(filters.at(1).contains(QLatin1String("*.txt")), qPrintable(filters.join(QLatin1String(" | "))));
    QCOMPARE(filters.at(2), QStringLiteral("All files (*)"));
}

void TestFileDialogs::openSeveralFiles()
{
    QStringList returned;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        fileMode = dialog->fileMode();
        // Several names are typed as quoted strings with spaces between them, which is how
        // QFileDialog reads more than one. They are deliberately out of alphabetical order, so
        // that a sorted result would differ from the typed one.
        fillAndAccept(dialog, m_files.path(), QStringLiteral("\"c.txt\" \"a.pdf\" \"b.txt\""), &returned);
    });
    QVERIFY(openAndClick("/several", answer));
    const QString line = waitForLine(QStringLiteral("files:"));
    QCOMPARE(fileMode, QFileDialog::ExistingFiles);
    // The set drops duplicates, so a size of 3 means that three different files came back.
    QCOMPARE(QSet<QString>(returned.begin(), returned.end()).size(), 3);
    // The lists are compared in order: the page must get the files in the order the dialog
    // returned them, whatever that order is.
    QCOMPARE(QJsonDocument::fromJson(line.toUtf8()).array().toVariantList(), QVariant(fileNames(returned)).toList());
}

void TestFileDialogs::chooseFolder()
{
    QString caption;
    QSize size;
    QStringList buttons;
    const QString folder = m_files.filePath(QStringLiteral("folder"));
    ModalAnswer answer([&](QWidget *w) {
        auto *form = qobject_cast<prompts::FolderDialog *>(w);
        QVERIFY(form);
        caption = form->windowTitle();
        size = form->size();
        buttons = {form->okButton->text(), form->cancelButton->text()};
        // As a user would: pick the place that holds the folder, then the folder in the tree.
        const int place = form->driveBox->findData(QDir::rootPath());
        // findData returns -1 when no entry carries the root path, and setting that index would
        // clear the choice.
        QVERIFY(place >= 0);
        form->driveBox->setCurrentIndex(place);
        // The tree must show the file system model directly, since its index(path) supplies the
        // item to select; with a proxy in between the cast gives null.
        auto *model = qobject_cast<QFileSystemModel *>(form->folderTree->model());
        QVERIFY(model);
        form->folderTree->setCurrentIndex(model->index(folder));
        QCOMPARE(form->selectedDir(), folder);
        form->okButton->click();
    });
    QVERIFY(openAndClick("/folder", answer));
    const QString line = waitForLine(QStringLiteral("files:"));
    QCOMPARE(caption, QStringLiteral("Select a directory"));
    QCOMPARE(size, QSize(317, 441));
    QCOMPARE(buttons, (QStringList{QStringLiteral("Ok"), QStringLiteral("Cancel")}));
    QStringList received;
    for (const QJsonValue &v : QJsonDocument::fromJson(line.toUtf8()).array())
        received.append(v.toString());
    // The order in which a folder is listed is not fixed, so the names are sorted before they are
    // compared.
    received.sort();
    // The paths start with the chosen folder's own name, not with the temporary directory above
    // it.
    QCOMPARE(received, (QStringList{QStringLiteral("folder/one.txt"), QStringLiteral("folder/two.pdf")}));
}

void TestFileDialogs::folderChooserStartsAtDefaultPath()
{
    // A page's folder input gives no default path, so the request is made here as the engine makes it.
    const QString folder = m_files.filePath(QStringLiteral("Documents"));
    QString shown;
    ModalAnswer answer([&](QWidget *w) {
        auto *form = qobject_cast<prompts::FolderDialog *>(w);
        QVERIFY(form);
        shown = form->selectedDir();
        form->okButton->click();
    });
    // The call returns once the dialog has closed, so the timer of the answer declared above has
    // to be running already. Nothing is loaded or clicked in this test.
    const QStringList chosen = m_dialogs->chooseFiles(browser::FileChooserMode::UploadFolder, {folder}, {});
    QCOMPARE(shown, folder);
    // The dialog shows the folder without a final slash, but the result carries one: a path ending
    // in /Documents comes back ending in /Documents/.
    QCOMPARE(chosen, QStringList{folder + QLatin1Char('/')});
}

void TestFileDialogs::saveToChosenFile()
{
    QString title;
    QString proposed;
    ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Read before fillAndAccept replaces the text, since this is the name the page suggested.
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        fillAndAccept(dialog, m_files.path(), QStringLiteral("saved.txt"));
    });
    // Writing needs the page's permission on top of the chosen path; granted here as a user would.
    QString writeAccessTo;
    connect(m_page, &QWebEnginePage::fileSystemAccessRequested, this, [&](QWebEngineFileSystemAccessRequest request) {
        writeAccessTo = request.filePath().toLocalFile();
        // createWritable in the page waits for this decision; a refusal would make the script log
        // "error:" and never reach "saved:".
        request.accept();
    });
    QVERIFY(openAndClick("/save", answer));
    // The page must see the name typed in the dialog, not the report.txt it suggested.
    QCOMPARE(waitForLine(QStringLiteral("picked:")), QStringLiteral("saved.txt"));
    // Logged after the writer has closed, which is when the content is committed to the file.
    // Reading the file before this line arrives could find it missing or empty.
    QCOMPARE(waitForLine(QStringLiteral("saved:")), QStringLiteral("saved.txt"));
    QCOMPARE(title, prompts::FileDialogs::saveTitle());
    QCOMPARE(proposed, QStringLiteral("report.txt"));
    QFile saved(m_files.filePath(QStringLiteral("saved.txt")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArrayLiteral("velmora"));
}

void TestFileDialogs::saveStartsAtDefaultPath()
{
    const QString documents = m_files.filePath(QStringLiteral("Documents"));
    QString directory;
    QString proposed;
    ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        directory = dialog->directory().absolutePath();
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        // Closing without a choice is enough, because the starting folder and name are already
        // recorded; it must also make chooseFiles return an empty list.
        dialog->reject();
    });
    // One path carries both proposals: the part up to /Documents becomes the dialog's folder and
    // report.txt the text of the name field.
    const QStringList chosen =
        m_dialogs->chooseFiles(browser::FileChooserMode::Save, {documents + QStringLiteral("/report.txt")}, {});
    QCOMPARE(directory, documents);
    QCOMPARE(proposed, QStringLiteral("report.txt"));
    QVERIFY(chosen.isEmpty());
}

void TestFileDialogs::cancelGivesNothing_data()
{
    QTest::addColumn<QByteArray>("path");
    // One row for each kind of chooser, since each must treat a closed dialog as no choice.
    QTest::newRow("one file") << QByteArrayLiteral("/one");
    QTest::newRow("several files") << QByteArrayLiteral("/several");
    QTest::newRow("folder") << QByteArrayLiteral("/folder");
    QTest::newRow("save") << QByteArrayLiteral("/save");
}

void TestFileDialogs::cancelGivesNothing()
{
    QFETCH(QByteArray, path);
    ModalAnswer answer([&](QWidget *w) {
        // Escape, as a user would close it.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(openAndClick(path, answer));
    // The dialog must be gone before the page is questioned, as its answer goes out when it
    // closes.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The save picker reports cancellation by rejecting its promise with AbortError. A file input
    // has no such signal, so the other rows have to show that nothing happened.
    if (path == "/save") {
        QCOMPARE(waitForLine(QStringLiteral("error:")), QStringLiteral("AbortError"));
        return;
    }
    // The page has had the answer once a later script runs after it; no file arrived.
    std::optional<int> count;
    // The result arrives later through the callback. The optional tells "no reply yet" apart from
    // a reply of 0, which is the expected count.
    m_page->runJavaScript(QStringLiteral("f.files.length"), [&](const QVariant &v) { count = v.toInt(); });
    QTRY_VERIFY(count.has_value());
    QCOMPARE(*count, 0);
    // The change handler logs even an empty list, so a missing "files:" line means it did not run.
    QVERIFY(!m_lines.join(QLatin1Char('\n')).contains(QLatin1String("files:")));
}

VELMORA_WEBENGINE_TEST_MAIN(TestFileDialogs)

#include "tst_file_dialogs.moc"
