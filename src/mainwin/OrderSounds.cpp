/*
 * Turns an order status code into one of four sound classes and starts that class's file, at most
 * once per interval. PlayStatusSound takes the class from OrderSoundClassOf and uses its enum
 * value as the index into files, intervals and last-play ticks alike, so the enum's numbers and
 * the order of those arrays must stay in step.
 */
#include "OrderSounds.h"

#include "Sound.h"
#include "UserPreferences.h"

#include <QFileInfo>

TOrderSoundSettings OrderSoundSettingsOf(const TUserPreferences& preferences) {
    TOrderSoundSettings s;
    s.UseSoundHint = preferences.UseSoundHint;
    s.Files = preferences.SoundFiles;
    s.MinIntervals = preferences.SoundIntervals;
    return s;
}

std::optional<TOrderSoundClass> OrderSoundClassOf(QChar status) {
    switch (status.unicode()) {
    case '2':
        return TOrderSoundClass::Reported;
    case '3':
    case '4':
    case '5':
    case '6':
        return TOrderSoundClass::Cancelled;
    case '7':
    case '8':
        return TOrderSoundClass::Filled;
    case '9':
    case 'D':
        return TOrderSoundClass::Rejected;
    default:
        return std::nullopt;
    }
}

TOrderSounds::TOrderSounds(Sound& sound, TickClock clock) : sound_(sound), clock_(std::move(clock)) {}

bool TOrderSounds::PlayStatusSound(QChar status) {
    if (!settings_.UseSoundHint)
        return false;
    const std::optional<TOrderSoundClass> soundClass = OrderSoundClassOf(status);
    if (!soundClass)
        return false;
    const auto index = static_cast<std::size_t>(*soundClass);
    const std::uint32_t now = clock_();
    // Seconds become milliseconds to match the ticks. A negative setting counts as 0, which holds
    // nothing back, since no unsigned difference is below 0.
    const std::uint32_t interval = static_cast<std::uint32_t>(std::max(0, settings_.MinIntervals[index])) * 1000u;
    // Differences are taken unsigned, so a tick count that wrapped still measures right.
    if (lastPlayed_[index] && now - *lastPlayed_[index] < interval)
        return false;
    lastPlayed_[index] = now;
    const QString path = settings_.Files[index].left(kMaxPathLength).trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    sound_.Play(path);
    return true;
}
