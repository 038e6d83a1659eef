#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QWidget;

// Lets the user pick one of the client certificates a server accepts, or none. The caller fills
// Certificates() with one line per certificate before showing the dialog and reads Selected()
// once it has finished: the chosen line's index, or -1 after Cancel, Escape or the close box.
class TSelectCertForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectCertForm(QWidget *parent = nullptr);
    ~TSelectCertForm() override;

    QStringList &Certificates() { return FCertificates; }
    const QStringList &Certificates() const { return FCertificates; }
    int Selected() const { return FSelected; }

    QListWidget *CertificatesLb() const { return m_certificatesLb; }
    QPushButton *SelectBtn() const { return m_selectBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void CertificatesLbClick();
    void SelectBtnClick();
    void CancelBtnClick();

    QStringList FCertificates;
    int FSelected = -1;
    QListWidget *m_certificatesLb = nullptr;
    QPushButton *m_selectBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};
