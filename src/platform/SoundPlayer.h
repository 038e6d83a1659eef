#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

namespace platform {

// Plays short wave sounds without blocking: a new sound cuts off the one still playing.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual void playAsync(const QUrl &source) = 0;
};

std::unique_ptr<ISoundPlayer> createSoundPlayer();

} // namespace platform
