/*
 * Hands out pop-up cells counted from the lower right corner of one monitor's work area. The
 * queries for rows, columns, free cells and positions go through workArea(), which asks screen()
 * for the monitor, so even a const call may choose a monitor and renew the cached area. After
 * refill() the owner takes the surviving cells again, then calls refilled().
 */
#include "notify/PopupGrid.h"

#include "platform/Desktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace notify {

PopupGrid::PopupGrid(platform::Desktop &desktop, QSize cell) : m_desktop(desktop), m_cell(cell) {}

bool PopupGrid::taken(int row, int column) const
{
    // Out of range reads as not taken, whereas take() and release() index unchecked.
    if (row < 1 || column < 1 || row > GridSize || column > GridSize) return false;
    return m_cells[static_cast<size_t>((row - 1) * GridSize + (column - 1))];
}

int PopupGrid::takenCount() const
{
    return int(std::count(m_cells.cbegin(), m_cells.cend(), true));
}

int PopupGrid::rows() const
{
    // Whole cells only: a height of 1040 with cells of 150 gives 6 rows, and one below 150 gives
    // 0, so freeCell() finds none.
    return std::min(workArea().height() / m_cell.height(), GridSize);
}

int PopupGrid::columns() const
{
    return std::min(workArea().width() / m_cell.width(), GridSize);
}

std::optional<std::pair<int, int>> PopupGrid::freeCell() const
{
    const int rows = this->rows(), columns = this->columns();
    for (int c = 1; c <= columns; ++c)
        for (int r = 1; r <= rows; ++r)
            if (!taken(r, c)) return std::make_pair(r, c);
    return std::nullopt;
}

QPoint PopupGrid::bottomLeft(int row, int column) const
{
    const QRect area = workArea();
    // In a 1920 x 1040 area at (0, 0) with 250 x 150 cells, row 2, column 1 gives (1670, 890).
    return {area.x() + area.width() - column * m_cell.width(), area.y() + area.height() - (row - 1) * m_cell.height()};
}

void PopupGrid::setPopupScreen(PopupScreen screen, QWidget *anchor)
{
    m_popupScreen = screen;
    m_anchor = anchor;
}

QScreen *PopupGrid::chooseScreen() const
{
    QScreen *chosen = nullptr;
    if (m_popupScreen == PopupScreen::MainWindow && m_anchor) {
        // The monitor that holds most of the window, where its window system put it.
        const QWidget *window = m_anchor->window();
        chosen = QGuiApplication::screenAt(window->frameGeometry().center());
        // The centre lies on no monitor when the window is mostly off-screen.
        if (!chosen) chosen = window->screen();
    } else if (m_popupScreen == PopupScreen::Mouse) {
        chosen = QGuiApplication::screenAt(QCursor::pos());
    }
    return chosen ? chosen : QGuiApplication::primaryScreen();
}

QScreen *PopupGrid::screen() const
{
    // While pop-ups hold cells their monitor stays; an empty grid follows the choice anew.
    if (!m_screen || (takenCount() == 0 && !m_refilling)) m_screen = chooseScreen();
    return m_screen;
}

QRect PopupGrid::workArea() const
{
    QScreen *screen = this->screen();
    if (!m_area || m_areaScreen != screen) {
        m_area = screen ? m_desktop.workArea(screen) : m_desktop.workArea();
        m_areaScreen = screen;
    }
    return *m_area;
}

void PopupGrid::refill()
{
    m_area.reset();
    // The primary monitor may be another one now; a monitor that went is replaced by the choice.
    if (!m_screen || m_popupScreen == PopupScreen::Primary || !QGuiApplication::screens().contains(m_screen.data()))
        m_screen = chooseScreen();
    // Otherwise the emptied grid would choose its monitor again at the next query.
    m_refilling = true;
    m_cells.fill(false);
}

} // namespace notify
