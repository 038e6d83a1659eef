#include "platform/SoundEffectPlayer.h"

#include <QSoundEffect>

namespace platform {

SoundEffectPlayer::SoundEffectPlayer() = default;
SoundEffectPlayer::~SoundEffectPlayer() = default;

void SoundEffectPlayer::playAsync(const QUrl &source)
{
    // Created on first use: an idle program that never plays a sound opens no audio stream.
    if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    if (m_effect->source() != source) m_effect->setSource(source);
    // QSoundEffect starts playing as soon as a freshly set source has loaded.
    m_effect->play();
}

} // namespace platform
