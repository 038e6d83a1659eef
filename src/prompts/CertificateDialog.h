#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QWidget;

namespace prompts {

// Lets the user pick one of the client certificates a server accepts, or none. The caller fills
// certificates() with one line per certificate before showing the dialog and reads selected()
// once it has finished: the chosen line's index, or -1 after Cancel, Escape or the close box.
class CertificateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CertificateDialog(QWidget *parent = nullptr);
    ~CertificateDialog() override;

    QStringList &certificates() { return m_certificates; }
    const QStringList &certificates() const { return m_certificates; }
    int selected() const { return m_selected; }

    QListWidget *certificateList() const { return m_certificateList; }
    QPushButton *selectButton() const { return m_selectButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initialize();
    void onShown();
    void release();
    void onListClicked();
    void onSelect();
    void onCancel();

    QStringList m_certificates;
    int m_selected = -1;
    QListWidget *m_certificateList = nullptr;
    QPushButton *m_selectButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace prompts
