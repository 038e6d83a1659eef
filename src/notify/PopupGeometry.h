#pragma once

#include <algorithm>

namespace notify {

// The measures of a pop-up and of its animation, in pixels at the default font (the fonts and what depends
// on them grow with the user's font).
struct PopupGeometry {
    // The animation's tick, and what a pop-up grows or shrinks by on each.
    static constexpr int TickMs = 20;
    static constexpr int StepPx = 4;

    // A pop-up, and so a cell of the screen's grid.
    static constexpr int Width = 250;
    static constexpr int Height = 150;

    // The window as first built, before a notice lays it out.
    static constexpr int BuiltWidth = 169;
    static constexpr int BuiltHeight = 150;

    // The close glyph: its left edge this far from the right edge of the pop-up, its top edge from the top.
    static constexpr int CloseFromRight = 20;
    static constexpr int CloseTop = 8;
    // The title: its top left corner, and the room between it and the close glyph.
    static constexpr int TitleLeft = 7;
    static constexpr int TitleTop = 4;
    static constexpr int TitleBeforeClose = 15;
    static constexpr int TitleLines = 2;
    // The message: the room at either side of it, and the height of the pop-up it leaves to the title and
    // the bottom row.
    static constexpr int MessageSide = 5;
    static constexpr int MessageHeightLeft = 50;
    // The bottom row (the options button and the notice's actions): its height, margins and the gap between
    // its buttons.
    static constexpr int RowHeight = 19;
    static constexpr int RowMargin = 10;
    static constexpr int RowGap = 4;
    // The notice's icon at the left of the message: at most this high, and a third of the pop-up; the gap
    // between it and the message.
    static constexpr int IconSide = 40;
    static constexpr int IconGap = 6;
    // Font sizes in pixels.
    static constexpr int TitlePx = 11;
    static constexpr int MessagePx = 13;

    // The height a pop-up grows to: its own, rounded up to whole steps.
    static constexpr int grownHeight(int height) { return (std::max(height, 0) + StepPx - 1) / StepPx * StepPx; }
};

} // namespace notify
