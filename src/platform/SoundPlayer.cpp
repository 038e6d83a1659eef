#include "platform/SoundPlayer.h"

#include <QSoundEffect>

namespace platform {
namespace {

class QtSoundPlayer final : public ISoundPlayer {
public:
    void playAsync(const QUrl &source) override
    {
        // Created on first use: an idle program that never plays a sound opens no audio stream.
        if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
        m_effect->stop();
        if (m_effect->source() != source) m_effect->setSource(source);
        // QSoundEffect starts playing as soon as a freshly set source has loaded.
        m_effect->play();
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace

std::unique_ptr<ISoundPlayer> createSoundPlayer()
{
    return std::make_unique<QtSoundPlayer>();
}

} // namespace platform
