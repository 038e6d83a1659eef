#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

// The program's folder chooser. Linux has no drive letters: the drive list offers the places a
// folder can be under instead (the home folder, the file system's root, every other mounted volume),
// and the folder list shows the tree below the chosen place.
class TDirectorySelectorFrm : public QDialog {
    Q_OBJECT
public:
    explicit TDirectorySelectorFrm(QWidget *parent = nullptr);

    // The folder the list shows as current; without a current entry, the place chosen in the drive list.
    QString SelectedDir() const;
    // An empty value leaves the list where it is; otherwise the place that holds the folder is chosen
    // and the folder becomes the current entry of the list.
    void setSelectedDir(const QString &dir);

    QComboBox *DriveComboBox1 = nullptr;
    QTreeView *DirectoryListBox1 = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void fillDrives();
    void showDrive(int index);

    QFileSystemModel *m_model = nullptr;
};
