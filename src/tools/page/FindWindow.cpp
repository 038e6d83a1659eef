#include "tools/page/FindWindow.h"

#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

namespace tools {

FindWindow::FindWindow(Find find, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_find(std::move(find)), m_edit(new QLineEdit(this)), m_previous(new QToolButton(this)),
      m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("FindText"));
    setWindowTitle(QStringLiteral("Find Text"));
    setFixedSize(554, 33);
    // A 5-pixel margin all round; the buttons sit at the right.
    m_edit->setGeometry(5, 5, 492, 23);
    m_previous->setGeometry(503, 5, 23, 23);
    m_next->setGeometry(526, 5, 23, 23);
    m_previous->setArrowType(Qt::LeftArrow);
    m_next->setArrowType(Qt::RightArrow);
    m_previous->setToolTip(QStringLiteral("Previous"));
    m_next->setToolTip(QStringLiteral("Next"));
    m_edit->setObjectName(QStringLiteral("FindTextEdt"));
    m_previous->setObjectName(QStringLiteral("FindPrevBtn"));
    m_next->setObjectName(QStringLiteral("FindNextBtn"));
    // Both buttons start usable; from the first change of the box on they follow whether it holds text.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_previous->setEnabled(!text.isEmpty());
        m_next->setEnabled(m_previous->isEnabled());
    });
    connect(m_next, &QToolButton::clicked, this, [this] { m_find(m_edit->text(), false); });
    connect(m_previous, &QToolButton::clicked, this, [this] { m_find(m_edit->text(), true); });
}

void FindWindow::showWindow()
{
    if (!m_placed) {
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
        if (screen) move(screen->availableGeometry().center() - rect().center());
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void FindWindow::showEvent(QShowEvent *event)
{
    // A new search at each showing (the engine continues a search of the same text by itself).
    if (!event->spontaneous()) m_edit->clear();
    QWidget::showEvent(event);
}

void FindWindow::closeEvent(QCloseEvent *event)
{
    m_find(QString(), false);
    QWidget::closeEvent(event);
}

} // namespace tools
