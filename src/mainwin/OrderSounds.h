#pragma once
// The order-status sounds: four classes of order status, each with its file and its minimum
// interval between two plays, so that a burst of returns does not chatter.

#include "comm/CommClock.h"

#include <QString>
#include <array>
#include <optional>

class Sound;
struct TUserPreferences;

enum class TOrderSoundClass { Reported = 0, Rejected = 1, Filled = 2, Cancelled = 3 };

struct TOrderSoundSettings {
    bool UseSoundHint = false;
    // By class: EntrustOKSound, EntrustFalseSound, RealBackSound, WithDrawSound.
    std::array<QString, 4> Files;
    // By class, in seconds: EntrustOKTime1, EntrustOKTime2, EntrustOKTime3, EntrustOKTime4.
    std::array<int, 4> MinIntervals{0, 0, 0, 0};
};

// The sound settings of the preferences file.
TOrderSoundSettings OrderSoundSettingsOf(const TUserPreferences& preferences);

// The class of an order status code; none for codes that play nothing.
std::optional<TOrderSoundClass> OrderSoundClassOf(QChar status);

class TOrderSounds {
public:
    static constexpr int kMaxPathLength = 1024;

    TOrderSounds(Sound& sound, TickClock clock);
    void SetSettings(const TOrderSoundSettings& settings) { settings_ = settings; }
    const TOrderSoundSettings& Settings() const { return settings_; }

    // Plays the sound of the status's class when sounds are on, the class's interval has
    // passed since it last played and its file exists. True when the sound was started.
    bool PlayStatusSound(QChar status);

private:
    Sound& sound_;
    TickClock clock_;
    TOrderSoundSettings settings_;
    std::array<std::optional<std::uint32_t>, 4> lastPlayed_;
};
