#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;

// The settings dialog: the letter of the global hot key Ctrl+Alt+letter.
class TK_Ayar : public QDialog {
    Q_OBJECT
public:
    explicit TK_Ayar(QWidget *mainWindow);

    QComboBox *CmbProgramKisayol = nullptr;
    QPushButton *BtnKaydet = nullptr;

Q_SIGNALS:
    // "Kaydet" was pressed; the main window saves and closes the dialog when the save worked.
    void SaveRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();

    QPointer<QWidget> m_mainWindow;
};

// The open settings dialog, if any: there is at most one.
extern QPointer<TK_Ayar> K_Ayar;
