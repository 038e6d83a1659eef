/*
 * Builds a read-only dialog once and refills, recentres and raises it each time lines are shown.
 */
#include "tools/page/TextViewer.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace tools {

TextViewer::TextViewer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("SimpleTextViewer"));
    setWindowTitle(QStringLiteral("Simple text viewer"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(694, 572);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TextViewer::showLines(const QStringList &lines)
{
    m_text->setPlainText(lines.join(u'\n'));
    // The parent's screen is preferred, so the viewer opens where the main window is. On a 1920 ×
    // 1040 area at the origin the centres are (959, 519) and (346, 285), which puts the viewer at
    // (613, 234).
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

QStringList TextViewer::lines() const
{
    // An empty text gives a list with one empty string, not an empty list.
    return m_text->toPlainText().split(u'\n');
}

} // namespace tools
