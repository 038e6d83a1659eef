#include "prompts/SignInDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace prompts {

SignInDialog::SignInDialog(const QString &host, const QString &realm, const QString &userName, bool refused,
                           QWidget *parent)
    : QDialog(parent), m_user(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("signInDialog"));
    setWindowTitle(tr("Oturum açın"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setText(realm.isEmpty() ? tr("%1 sunucusu kullanıcı adı ve parola istiyor.").arg(host)
                                   : tr("%1 sunucusu kullanıcı adı ve parola istiyor.\nAlan: %2").arg(host, realm));
    layout->addWidget(intro);
    if (refused) {
        auto *note = new QLabel(tr("Kullanıcı adı veya parola kabul edilmedi. Yeniden deneyin."), this);
        note->setObjectName(QStringLiteral("refusedNote"));
        note->setTextFormat(Qt::PlainText);
        layout->addWidget(note);
    }
    auto *form = new QFormLayout;
    m_user->setObjectName(QStringLiteral("userName"));
    m_user->setText(userName);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Kullanıcı adı"), m_user);
    form->addRow(tr("Parola"), m_password);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Oturum aç"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    (userName.isEmpty() ? m_user : m_password)->setFocus();
}

QString SignInDialog::userName() const
{
    return m_user->text();
}

QString SignInDialog::password() const
{
    return m_password->text();
}

} // namespace prompts
