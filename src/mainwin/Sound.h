#pragma once
// The program's sound output behind the Sound interface (foundation/ui/Sound.h).

#include "foundation/ui/Sound.h"

#include <QHash>
#include <QString>

class QSoundEffect;

// QSoundEffect per file, kept so that a sound plays to its end. Without an audio output
// device nothing is played (and nothing is reported): a trading desk without speakers must
// not see errors for it.
class MultimediaSound : public Sound {
public:
    MultimediaSound();
    ~MultimediaSound() override;
    void Play(const QString& path) override;
    void Stop() override;

private:
    QHash<QString, QSoundEffect*> effects_;
};
