#pragma once

#include <QUrl>

namespace platform {

// Plays short wave sounds without blocking: a new sound cuts off the one still playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playAsync(const QUrl &source) = 0;
};

} // namespace platform
