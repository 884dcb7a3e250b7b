#include "Sound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

MultimediaSound::MultimediaSound() = default;

MultimediaSound::~MultimediaSound() {
    qDeleteAll(effects_);
}

void MultimediaSound::Play(const QString& path) {
    // Asked at each play: a headset plugged in after start-up is heard.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    QSoundEffect*& effect = effects_[path];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(path));
    }
    // One sound at a time: a new one cuts off what is playing, its own earlier play included,
    // as a new status of the same class is news.
    Stop();
    effect->play();
}

void MultimediaSound::Stop() {
    for (QSoundEffect* effect : std::as_const(effects_))
        effect->stop();
}
