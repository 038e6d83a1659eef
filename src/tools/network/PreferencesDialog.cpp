/*
 * Builds the preferences form and moves settings between its controls and a ProxyPreferences.
 * setValues fills the controls, values reads them back, and the note between the buttons is worked
 * out again from the controls whenever one that matters to it changes. The caller gets nothing
 * until accept has checked the port; only then is QDialog's accepted signal sent, on which values
 * can be read. The combo boxes stand for enum values by their index, which ties their item order
 * to those enums.
 */
#include "tools/network/PreferencesDialog.h"

#include "tools/devtools/DevToolsResults.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tools {
namespace {

// The object name lets code find the control with findChild; the parent owns the control.
QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// CustomizeWindowHint turns off the default title bar, so that only the parts listed here are
// shown.
PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_type(new QComboBox(this)), m_scheme(new QComboBox(this)), m_server(lineEdit("proxyServer", this)),
      m_port(lineEdit("proxyPort", this)), m_username(lineEdit("proxyUsername", this)),
      m_password(lineEdit("proxyPassword", this)), m_scriptUrl(lineEdit("proxyScriptUrl", this)),
      m_bypassList(lineEdit("proxyBypassList", this)), m_maxConnections(new QSpinBox(this)),
      m_headerName(lineEdit("headerName", this)), m_headerValue(lineEdit("headerValue", this)), m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowModality(Qt::ApplicationModal);

    m_type->setObjectName(QStringLiteral("proxyType"));
    // setValues and values turn Type into an index and back by a plain cast, so the items must
    // stand in the order of the enum. A new type also needs the upper bound 4 in values raised.
    m_type->addItems({QStringLiteral("Direct"), QStringLiteral("Autodetect"), QStringLiteral("System"),
                      QStringLiteral("Fixed servers"), QStringLiteral("PAC script")});
    m_scheme->setObjectName(QStringLiteral("proxyScheme"));
    // In the order of the Scheme enum, for the same reason; its upper bound in values is 2.
    m_scheme->addItems({QStringLiteral("HTTP"), QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5")});
    // 70 pixels at the default font (9 points), wider with a larger one.
    const qreal points = font().pointSizeF();
    // At 12 points this is 70 * 12 / 9 = 93 pixels. A smaller font does not make it narrower, and
    // a font sized in pixels has no point size (it reports -1), so the factor is then 1.
    m_scheme->setFixedWidth(qRound(70 * std::max<qreal>(1.0, points > 0 ? points / 9.0 : 1.0)));
    m_scheme->setAccessibleName(QStringLiteral("Proxy scheme"));
    m_port->setMaxLength(5);
    // Keeps out everything but digits while typing, yet lets an empty box or 99999 through. The
    // range is checked in accept.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port));
    m_password->setEchoMode(QLineEdit::Password);
    m_maxConnections->setObjectName(QStringLiteral("maxConnections"));
    // The spin box pulls a value outside these limits to the nearest one, so setting 120 makes
    // values return 99.
    m_maxConnections->setRange(7, 99);
    m_note->setObjectName(QStringLiteral("startNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    QFont small = m_note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_note->setFont(small);
    // Hidden, it keeps its place: the buttons stay where they are.
    QSizePolicy keep = m_note->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_note->setSizePolicy(keep);

    auto *proxy = new QGroupBox(QStringLiteral(" Proxy "), this);
    auto *proxyForm = new QFormLayout(proxy);
    proxyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    proxyForm->setVerticalSpacing(3);
    proxyForm->addRow(QStringLiteral("&Type"), m_type);
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(m_scheme);
    serverRow->addWidget(m_server, 1);
    proxyForm->addRow(QStringLiteral("&Server"), serverRow);
    proxyForm->addRow(QStringLiteral("P&ort"), m_port);
    proxyForm->addRow(QStringLiteral("&Username"), m_username);
    proxyForm->addRow(QStringLiteral("Pass&word"), m_password);
    proxyForm->addRow(QStringLiteral("Script &URL"), m_scriptUrl);
    proxyForm->addRow(QStringLiteral("&ByPass list"), m_bypassList);
    proxyForm->addRow(QStringLiteral("&Maximum connections per proxy"), m_maxConnections);

    auto *header = new QGroupBox(QStringLiteral(" Custom header "), this);
    auto *headerForm = new QFormLayout(header);
    headerForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    headerForm->setVerticalSpacing(3);
    headerForm->addRow(QStringLiteral("&Name"), m_headerName);
    headerForm->addRow(QStringLiteral("&Value"), m_headerValue);

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PreferencesDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    // Between the buttons: what waits for the next start.
    buttons->addWidget(m_note, 1);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(proxy);
    layout->addWidget(header);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // These controls, with the bypass list and the connection count below, feed the note. A new
    // input of startNote needs a connection here as well.
    for (QComboBox *box : {m_type, m_scheme})
        connect(box, &QComboBox::currentIndexChanged, this, &PreferencesDialog::updateNote);
    connect(m_bypassList, &QLineEdit::textChanged, this, &PreferencesDialog::updateNote);
    connect(m_maxConnections, &QSpinBox::valueChanged, this, &PreferencesDialog::updateNote);

    // Puts the default settings in, so that controls and note agree before the first caller sets
    // its own.
    setValues({});
    // 428 x 388 at the default font; with a larger one as large as its fields need, never crushed.
    setFixedSize(minimumSizeHint().expandedTo(QSize(428, 388)));
    // Needs the final size, so it comes after setFixedSize. On a free area of 1920 x 1040 at 0, 0
    // the centres are (959, 519) and (213, 193), which puts the corner at (746, 326).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void PreferencesDialog::setValues(const ProxyPreferences &v)
{
    m_scheme->setCurrentIndex(int(v.scheme));
    m_type->setCurrentIndex(int(v.type));
    m_server->setText(v.server);
    m_port->setText(QString::number(v.port));
    // What values falls back to while the port box holds no port.
    m_lastPort = v.port;
    m_username->setText(v.username);
    m_password->setText(v.password);
    m_scriptUrl->setText(v.scriptUrl);
    m_bypassList->setText(v.bypassList);
    m_headerName->setText(v.headerName);
    m_headerValue->setText(v.headerValue);
    m_maxConnections->setValue(v.maxConnections);
    // The signals sent above have already updated the note, but from controls only partly filled,
    // and a control whose value stays the same sends none. This last call sees them all.
    updateNote();
}

ProxyPreferences PreferencesDialog::values() const
{
    ProxyPreferences v;
    // A combo box without a selection has index -1; the bound turns it into 0, the first type.
    v.type = ProxyPreferences::Type(qBound(0, m_type->currentIndex(), 4));
    v.scheme = ProxyPreferences::Scheme(qBound(0, m_scheme->currentIndex(), 2));
    v.server = m_server->text();
    // updateNote calls this at any moment, also while the port is half typed, so a bad port must
    // give a usable value here and not an error.
    if (!ProxyPreferences::parsePort(m_port->text(), &v.port)) v.port = m_lastPort;
    v.username = m_username->text();
    v.password = m_password->text();
    v.scriptUrl = m_scriptUrl->text();
    v.bypassList = m_bypassList->text();
    v.headerName = m_headerName->text();
    v.headerValue = m_headerValue->text();
    v.maxConnections = m_maxConnections->value();
    return v;
}

// Replaces QDialog's accept, so a click on Ok comes through this check before the accepted signal
// is sent.
void PreferencesDialog::accept()
{
    // Nothing is taken over while the port is not a port: the dialog stays open to correct it.
    if (!ProxyPreferences::parsePort(m_port->text(), nullptr)) {
        // open returns at once instead of waiting for an answer, so the box must live on after
        // this method. It deletes itself when closed; otherwise each refused Ok would leave one
        // behind until the dialog goes.
        auto *box = new QMessageBox(QMessageBox::Critical, DevToolsResults::title(),
                                    ProxyPreferences::portError(m_port->text()), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("portError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    QDialog::accept();
}

void PreferencesDialog::setStartedWithProxySwitches(bool on)
{
    m_startedWithSwitches = on;
    // The system type waits for the next start only when this is on, so the note can change with
    // it.
    updateNote();
}

// Reads the controls, not the settings in force, so the note tells what Ok would leave waiting.
void PreferencesDialog::updateNote()
{
    const QStringList lines = values().startNote(m_startedWithSwitches);
    m_note->setText(lines.join(u'\n'));
    m_note->setVisible(!lines.isEmpty());
}

} // namespace tools
