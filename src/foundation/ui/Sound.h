#pragma once
// Playing a sound file. Every part of the client that makes a noise does it through this
// interface, so that the program plays through Qt Multimedia (mainwin's MultimediaSound) and
// tests record what would have been played.

#include <QString>
#include <QStringList>
#include <array>

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing the file and returns at once; a file that cannot be played is silent.
    // A sound already playing is cut off.
    virtual void Play(const QString& path) = 0;
    // Stops whatever is playing.
    virtual void Stop() = 0;
};

class RecordingSound : public Sound {
public:
    void Play(const QString& path) override { played_.append(path); }
    void Stop() override { ++stops_; }
    const QStringList& Played() const { return played_; }
    int Stops() const { return stops_; }
    void Clear() {
        played_.clear();
        stops_ = 0;
    }

private:
    QStringList played_;
    int stops_ = 0;
};

// The order-status sounds of the preferences ([Param] keys) and the files shipped beside the
// program that they name by default, relative to the program's folder.
inline constexpr std::array<const char*, 4> kSoundKeys{"EntrustOKSound", "EntrustFalseSound", "RealBackSound",
                                                       "WithDrawSound"};
QString DefaultSoundFile(int index); // "res/sound/委托成功.WAV" ...
