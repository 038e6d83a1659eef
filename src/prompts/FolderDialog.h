#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace prompts {

// The program's folder chooser. Linux has no drive letters: the drive list offers the places a
// folder can be under instead (the home folder, the file system's root, every other mounted volume),
// and the folder list shows the tree below the chosen place.
class FolderDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderDialog(QWidget *parent = nullptr);

    // The folder the list shows as current; without a current entry, the place chosen in the drive list.
    QString selectedDir() const;
    // An empty value leaves the list where it is; otherwise the place that holds the folder is chosen
    // and the folder becomes the current entry of the list.
    void setSelectedDir(const QString &dir);

    QComboBox *driveBox = nullptr;
    QTreeView *folderTree = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    void fillDrives();
    void showDrive(int index);

    QFileSystemModel *m_model = nullptr;
};

} // namespace prompts
