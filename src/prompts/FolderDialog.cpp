/*
 * Builds a fixed-size dialog that picks one folder: a box of starting places above a tree of the
 * folders under the chosen place. Each box entry carries its path as item data, and showDrive
 * makes that path the tree's root and clears the current entry. selectedDir reads the tree first
 * and falls back to the box, so a cleared entry stands for the place itself. setSelectedDir goes
 * the other way, from a path to a place and an entry.
 */
#include "prompts/FolderDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace prompts {

namespace {

QFrame *panel(QWidget *parent, int verticalMargin)
{
    auto *p = new QFrame(parent);
    p->setFrameShape(QFrame::NoFrame);
    p->setContentsMargins(5, verticalMargin, 5, verticalMargin);
    return p;
}

bool isUnder(const QString &dir, const QString &root)
{
    // The root already ends in the slash that the other case adds. That slash keeps "/mnt/data2"
    // from counting as a folder under "/mnt/data".
    if (root == QLatin1String("/")) return dir.startsWith(root);
    return dir == root || dir.startsWith(root + QLatin1Char('/'));
}

} // namespace

FolderDialog::FolderDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DirectorySelectorFrm"));
    setWindowTitle(tr("Select a directory"));
    setFixedSize(317, 441);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    setFont(font);

    auto *Panel2 = panel(this, 5);
    Panel2->setFixedHeight(31);
    driveBox = new QComboBox(Panel2);
    driveBox->setObjectName(QStringLiteral("DriveComboBox1"));
    auto *top = new QHBoxLayout(Panel2);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(driveBox);

    auto *Panel3 = panel(this, 0);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // One model covers the whole file system, so a change of place only moves the tree's root
    // index.
    m_model->setRootPath(QDir::rootPath());
    folderTree = new QTreeView(Panel3);
    folderTree->setObjectName(QStringLiteral("DirectoryListBox1"));
    folderTree->setModel(m_model);
    folderTree->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        folderTree->hideColumn(column);
    auto *middle = new QHBoxLayout(Panel3);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(folderTree);

    auto *buttonPanel = panel(this, 5);
    buttonPanel->setFixedHeight(36);
    okButton = new QPushButton(tr("Ok"), buttonPanel);
    okButton->setObjectName(QStringLiteral("OkBtn"));
    okButton->setFixedSize(120, 26);
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), buttonPanel);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    cancelButton->setFixedSize(120, 26);
    auto *bottom = new QHBoxLayout(buttonPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(okButton);
    bottom->addStretch();
    bottom->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3, 1);
    layout->addWidget(buttonPanel);

    // Filled before the signal is connected, because the first addItem already changes the current
    // index; showDrive is then called once by hand for home, the first entry.
    fillDrives();
    connect(driveBox, &QComboBox::currentIndexChanged, this, &FolderDialog::showDrive);
    showDrive(driveBox->currentIndex());

    // The screen's centre minus the dialog's own centre gives its top left corner: on a 1920 by
    // 1080 area at the origin, (959, 539) minus (158, 220) is (801, 319).
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FolderDialog::fillDrives()
{
    const QString home = QDir::homePath();
    driveBox->addItem(QDir::toNativeSeparators(home), home);
    driveBox->addItem(QDir::toNativeSeparators(QDir::rootPath()), QDir::rootPath());
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // findData drops a volume whose path is already listed, such as the root or a home folder
        // that is a volume of its own.
        if (!volume.isValid() || !volume.isReady() || driveBox->findData(root) >= 0) continue;
        const QString name =
            volume.displayName() == root ? QString() : QStringLiteral("  (%1)").arg(volume.displayName());
        driveBox->addItem(QDir::toNativeSeparators(root) + name, root);
    }
}

void FolderDialog::showDrive(int index)
{
    const QString root = driveBox->itemData(index).toString();
    if (root.isEmpty()) return;
    folderTree->setRootIndex(m_model->index(root));
    // Without this, a folder from the previous place would still be what selectedDir returns.
    folderTree->setCurrentIndex(QModelIndex());
}

QString FolderDialog::selectedDir() const
{
    const QModelIndex current = folderTree->currentIndex();
    if (current.isValid()) return m_model->filePath(current);
    return driveBox->currentData().toString();
}

void FolderDialog::setSelectedDir(const QString &dir)
{
    if (dir.isEmpty()) return;
    // isUnder and the comparison below work on text, so a relative path is made absolute and a
    // trailing slash or ".." is resolved first.
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    // The innermost place that holds the folder: a volume mounted under home, home, the volume, root.
    int best = -1;
    int bestLength = -1;
    // The longest match wins: for "/home/user/docs", "/home/user" with 10 characters beats "/"
    // with 1.
    for (int i = 0; i < driveBox->count(); ++i) {
        const QString root = driveBox->itemData(i).toString();
        if (isUnder(path, root) && root.size() > bestLength) {
            best = i;
            bestLength = int(root.size());
        }
    }
    if (best < 0) return;
    // Must come before the entry is set, since a change of index runs showDrive, which clears the
    // entry.
    driveBox->setCurrentIndex(best);
    // The place itself is the tree's root and not an entry in it, so an invalid index is set and
    // selectedDir returns the place from the box. A path the model cannot find ends the same way.
    const QModelIndex index = path == driveBox->itemData(best).toString() ? QModelIndex() : m_model->index(path);
    folderTree->setCurrentIndex(index);
    if (index.isValid()) folderTree->scrollTo(index);
}

} // namespace prompts
