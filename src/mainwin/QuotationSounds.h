#pragma once
// The market open and close sounds: every 500 ms the exchange clocks are compared with the
// open and close times of "F1" to "F4"; the first exchange that opened (or closed) within the
// last minute sounds once and the check rests on a single-shot timer until that minute has
// passed. Nothing sleeps: the rest is a timer on the GUI thread. GUI thread only.

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

class Sound;

class TQuotationSounds : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 500;
    static constexpr int kMinuteMs = 60000;

    struct Settings {
        bool UseQuoSound = false;
        QString OpenSound;
        QString CloseSound;
        std::array<int, 4> OpenTimes{};  // ms since midnight by exchange; -1 none
        std::array<int, 4> CloseTimes{};
    };

    // msOfDay: local time of day in ms; offsets: exchange time minus local time, F1..F4.
    TQuotationSounds(Sound& sound, std::function<int()> msOfDay,
                     std::function<std::array<int, 4>()> offsets, QObject* parent = nullptr);

    // Starts the check while UseQuoSound is on, stops it otherwise.
    void Apply(const Settings& settings);

    // One tick of tmrQuotation: plays at most one sound; answers the rest in ms (0: none).
    int Tick();

    const QTimer& CheckTimer() const { return check_; }
    const QTimer& RestTimer() const { return rest_; }

private:
    int restAfter(const std::array<int, 4>& times, const QString& soundFile);

    Sound& sound_;
    std::function<int()> msOfDay_;
    std::function<std::array<int, 4>()> offsets_;
    Settings settings_;
    QTimer check_; // tmrQuotationTimer
    QTimer rest_;  // the minute after a sound
};
