#pragma once
// Playing a sound file. Every part of the client that makes a noise does it through this
// interface, so that the program plays through Qt Multimedia (mainwin's MultimediaSound) and
// tests record what would have been played.

#include <QString>
#include <QStringList>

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
