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
    // A sound still playing starts again, as a new status of the same class is news.
    effect->stop();
    effect->play();
}
