/*
 * A fixed-size dialog for picking a folder: a combo box of starting places above a tree of the
 * folders below the chosen one. Each combo entry carries its real path as item data, and the
 * methods work from that, not from the displayed text. Choosing a place re-roots the tree and
 * clears its current row; without a current row the place itself is the result. setSelectedDir
 * goes the other way, finding the place for a given folder, switching the combo box and then
 * marking the folder in the tree.
 */
#include "prompts/DirectorySelectorFrm.h"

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

namespace {

QFrame *panel(QWidget *parent, int verticalMargin)
{
    auto *p = new QFrame(parent);
    p->setFrameShape(QFrame::NoFrame);
    p->setContentsMargins(5, verticalMargin, 5, verticalMargin);
    return p;
}

// The added separator keeps /home/ab from counting as under /home/a. The root is handled apart
// because adding one would give "//", which no clean path starts with.
bool isUnder(const QString &dir, const QString &root)
{
    if (root == QLatin1String("/")) return dir.startsWith(root);
    return dir == root || dir.startsWith(root + QLatin1Char('/'));
}

} // namespace

TDirectorySelectorFrm::TDirectorySelectorFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DirectorySelectorFrm"));
    setWindowTitle(QStringLiteral("Select a directory"));
    setFixedSize(317, 441);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    setFont(font);

    auto *Panel2 = panel(this, 5);
    Panel2->setFixedHeight(31);
    DriveComboBox1 = new QComboBox(Panel2);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    auto *top = new QHBoxLayout(Panel2);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(DriveComboBox1);

    auto *Panel3 = panel(this, 0);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model spans the whole file system; changing the place later moves just the view's root,
    // not the model's.
    m_model->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(Panel3);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_model);
    DirectoryListBox1->setHeaderHidden(true);
    // Column 0 holds the name; the other columns are details that a folder choice does not need.
    for (int column = 1; column < m_model->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    auto *middle = new QHBoxLayout(Panel3);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(DirectoryListBox1);

    auto *Panel1 = panel(this, 5);
    // The panel's margins of 5 above and below leave 26 pixels, the height of the buttons. Across,
    // 317 less 10 leaves 307, of which the buttons take 240.
    Panel1->setFixedHeight(36);
    OkBtn = new QPushButton(QStringLiteral("Ok"), Panel1);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setFixedSize(120, 26);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setFixedSize(120, 26);
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(OkBtn);
    bottom->addStretch();
    bottom->addWidget(CancelBtn);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3, 1);
    layout->addWidget(Panel1);

    // Filled before the signal is connected, because the first entry added becomes current by
    // itself. The explicit showDrive call then sets the tree up once, at the home folder.
    fillDrives();
    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, &TDirectorySelectorFrm::showDrive);
    showDrive(DriveComboBox1->currentIndex());

    // On an available area of 1920 by 1040 at 0,0 the centre is 959,519; less the dialog's own
    // centre of 158,220, it lands at 801,299.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TDirectorySelectorFrm::fillDrives()
{
    const QString home = QDir::homePath();
    DriveComboBox1->addItem(QDir::toNativeSeparators(home), home);
    DriveComboBox1->addItem(QDir::toNativeSeparators(QDir::rootPath()), QDir::rootPath());
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The root, and home if it is a mount of its own, are in the list already; findData keeps
        // them from appearing twice.
        if (!volume.isValid() || !volume.isReady() || DriveComboBox1->findData(root) >= 0) continue;
        const QString name =
            volume.displayName() == root ? QString() : QStringLiteral("  (%1)").arg(volume.displayName());
        DriveComboBox1->addItem(QDir::toNativeSeparators(root) + name, root);
    }
}

void TDirectorySelectorFrm::showDrive(int index)
{
    const QString root = DriveComboBox1->itemData(index).toString();
    // An index of -1, meaning no entry, has no data and ends here with the tree unchanged.
    if (root.isEmpty()) return;
    DirectoryListBox1->setRootIndex(m_model->index(root));
    // A row left over from the previous place would otherwise still be returned by SelectedDir.
    DirectoryListBox1->setCurrentIndex(QModelIndex());
}

QString TDirectorySelectorFrm::SelectedDir() const
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    if (current.isValid()) return m_model->filePath(current);
    return DriveComboBox1->currentData().toString();
}

void TDirectorySelectorFrm::setSelectedDir(const QString &dir)
{
    if (dir.isEmpty()) return;
    // A relative path is taken from the working directory; cleaning removes the dots and trailing
    // slashes that would upset the comparison in isUnder.
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    // The innermost place that holds the folder: a volume mounted under home, home, the volume, root.
    int best = -1;
    // For /home/u/docs, the place /home/u scores 7 and / scores 1, so /home/u wins wherever it
    // stands in the list.
    int bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        if (isUnder(path, root) && root.size() > bestLength) {
            best = i;
            bestLength = int(root.size());
        }
    }
    if (best < 0) return;
    // If this changes the entry, showDrive runs at once and clears the current row, so the folder
    // has to be marked afterwards.
    DriveComboBox1->setCurrentIndex(best);
    // When the folder is the place itself, no row is marked and SelectedDir returns the place. A
    // folder the model cannot find gives an invalid index and ends the same way.
    const QModelIndex index = path == DriveComboBox1->itemData(best).toString() ? QModelIndex() : m_model->index(path);
    DirectoryListBox1->setCurrentIndex(index);
    if (index.isValid()) DirectoryListBox1->scrollTo(index);
}
