#pragma once

#include "notify/PopupScreen.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>
#include <utility>

class QScreen;
class QWidget;

namespace platform {
class Desktop;
}

namespace notify {

// The cells of the screen that pop-ups take: row 1 is the bottom row, column 1 the rightmost, measured
// from the lower right corner of the chosen monitor's work area; a cell is a pop-up's size. The monitor is
// chosen when the first pop-up of an empty grid takes a cell, so that the pop-ups on screen always share
// one monitor.
class PopupGrid {
public:
    // Rows and columns beyond these are not used.
    static constexpr int GridSize = 64;

    PopupGrid(platform::Desktop &desktop, QSize cell);

    // The first free cell, column by column from the right, bottom up; none when all are taken.
    std::optional<std::pair<int, int>> freeCell() const;
    void take(int row, int column) { at(row, column) = true; }
    void release(int row, int column) { at(row, column) = false; }
    // Whether the cell of row and column (1-based) is taken, and how many are.
    bool taken(int row, int column) const;
    int takenCount() const;
    // The rows and columns of the current work area.
    int rows() const;
    int columns() const;
    // The cell's bottom left corner, where a pop-up grows from.
    QPoint bottomLeft(int row, int column) const;

    // The monitor pop-ups show on; anchor is the program's window (for PopupScreen::MainWindow).
    PopupScreen popupScreen() const { return m_popupScreen; }
    void setPopupScreen(PopupScreen screen, QWidget *anchor);
    // The screen of the pop-ups on screen, or the one the next pop-up will use.
    QScreen *screen() const;
    // The area pop-ups are placed in: the work area of the grid's monitor, as last asked of the desktop (which
    // asks the window system), until the screens change: a flood asks for it with every notice.
    QRect workArea() const;

    // The screens or work areas have changed: every cell is free, the work area is asked anew and the monitor
    // chosen again where it went or the choice follows the primary one. Until refilled() the monitor stays
    // while the pop-ups take their cells again.
    void refill();
    void refilled() { m_refilling = false; }

private:
    bool &at(int row, int column) { return m_cells[static_cast<size_t>((row - 1) * GridSize + (column - 1))]; }
    QScreen *chooseScreen() const;

    platform::Desktop &m_desktop;
    QSize m_cell;
    std::array<bool, GridSize * GridSize> m_cells{};
    PopupScreen m_popupScreen = PopupScreen::Primary;
    QPointer<QWidget> m_anchor;
    mutable QPointer<QScreen> m_screen;
    mutable QPointer<QScreen> m_areaScreen;
    mutable std::optional<QRect> m_area;
    bool m_refilling = false;
};

} // namespace notify
