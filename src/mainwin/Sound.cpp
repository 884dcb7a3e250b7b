#include "Sound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

MultimediaSound::MultimediaSound() : hasOutput_(!QMediaDevices::audioOutputs().isEmpty()) {}

MultimediaSound::~MultimediaSound() {
    qDeleteAll(effects_);
}

void MultimediaSound::Play(const QString& path) {
    if (!hasOutput_)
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
