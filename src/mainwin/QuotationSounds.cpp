/*
 * Plays a sound when an exchange opens or closes, using two timers that take turns. Tick stops
 * check_ and asks restAfter about the open times, then, if none matched, about the close times. A
 * match starts rest_ for the remainder of that minute, and its timeout starts check_ again if
 * sounds are still on.
 */
#include "QuotationSounds.h"

#include "mainwin/Sound.h"

#include <QFileInfo>

TQuotationSounds::TQuotationSounds(Sound& sound, std::function<int()> msOfDay,
                                   std::function<std::array<int, 4>()> offsets, QObject* parent)
    : QObject(parent), sound_(sound), msOfDay_(std::move(msOfDay)), offsets_(std::move(offsets)) {
    check_.setObjectName(QStringLiteral("tmrQuotation"));
    check_.setInterval(kIntervalMs);
    rest_.setSingleShot(true);
    connect(&check_, &QTimer::timeout, this, [this] { Tick(); });
    connect(&rest_, &QTimer::timeout, this, [this] {
        if (settings_.UseQuoSound)
            check_.start();
    });
}

void TQuotationSounds::Apply(const Settings& settings) {
    settings_ = settings;
    rest_.stop();
    if (settings_.UseQuoSound)
        check_.start();
    else
        check_.stop();
}

int TQuotationSounds::restAfter(const std::array<int, 4>& times, const QString& soundFile) {
    const int t = msOfDay_ ? msOfDay_() : 0;
    const std::array<int, 4> offsets = offsets_ ? offsets_() : std::array<int, 4>{};
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] < 0)
            continue;
        // With local time 32405000, offset 0 and an opening at 32400000, since is 5000 and the
        // rest 55000 ms. Past the check below, since is under 60000, so the rest is at least 1 and
        // 0 can only mean no match.
        const long long since = static_cast<long long>(t) + offsets[i] - times[i];
        if (since < 0 || since >= kMinuteMs)
            continue;
        if (!soundFile.isEmpty() && QFileInfo::exists(soundFile))
            sound_.Play(soundFile);
        return int(kMinuteMs - since);
    }
    return 0;
}

int TQuotationSounds::Tick() {
    check_.stop();
    int rest = restAfter(settings_.OpenTimes, settings_.OpenSound);
    if (rest == 0)
        rest = restAfter(settings_.CloseTimes, settings_.CloseSound);
    if (rest > 0)
        rest_.start(rest);
    else if (settings_.UseQuoSound)
        check_.start();
    return rest;
}
