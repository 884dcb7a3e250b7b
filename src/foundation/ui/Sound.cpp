/*
 * Gives the default file of each order-status sound; the list must keep the order of kSoundKeys.
 */
#include "Sound.h"

QString DefaultSoundFile(int index) {
    static const std::array<QString, 4> names{
        QStringLiteral("res/sound/委托成功.WAV"), QStringLiteral("res/sound/委托失败.WAV"),
        QStringLiteral("res/sound/成交回报.WAV"), QStringLiteral("res/sound/撤单成功.WAV")};
    // at() throws for an index outside 0 to 3; a negative one becomes huge in the cast.
    return names.at(static_cast<std::size_t>(index));
}
