#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace notify {

// What a pop-up shows: the notification manager takes one of these, queues it and hands it to its window.
struct Notice {
    QString title{};
    QString text{};
    // Tells notices apart: a notice whose identifier is on screen or waiting is not queued twice.
    QString id{};
    // How long the pop-up stays up once grown; -1 keeps it until it is closed.
    int displayMs = 0;
    // Whether the pop-up offers the manager's options menu.
    bool showOptions = false;
    // Drawn at the left of the message; none when null.
    QImage icon{};
    // Buttons in the pop-up's bottom row (at most MaxActions); a click on one is the pop-up's click with its index.
    QStringList actions{};
    static constexpr int MaxActions = 2;
    // The program's own word about itself (a page brought back, a restart): a full queue never pushes it out,
    // since the operator would not learn otherwise that notices may have been missed.
    bool neverDropped = false;

    bool operator==(const Notice &) const = default;
};

} // namespace notify
