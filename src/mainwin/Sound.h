#pragma once
// Playing a sound file. The program plays through Qt Multimedia; tests record what would
// have been played.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QSoundEffect;

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing the file and returns at once; a file that cannot be played is silent.
    virtual void Play(const QString& path) = 0;
};

// QSoundEffect per file, kept so that a sound plays to its end. Without an audio output
// device nothing is played (and nothing is reported): a trading desk without speakers must
// not see errors for it.
class MultimediaSound : public Sound {
public:
    MultimediaSound();
    ~MultimediaSound() override;
    void Play(const QString& path) override;

private:
    QHash<QString, QSoundEffect*> effects_;
};

class RecordingSound : public Sound {
public:
    void Play(const QString& path) override { played_.append(path); }
    const QStringList& Played() const { return played_; }
    void Clear() { played_.clear(); }

private:
    QStringList played_;
};
