#pragma once

#include "platform/SoundPlayer.h"

#include <memory>

class QSoundEffect;

namespace platform {

// Plays through Qt Multimedia's sound effect, on the desktop's sound server.
class SoundEffectPlayer final : public SoundPlayer {
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer() override;

    void playAsync(const QUrl &source) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace platform
