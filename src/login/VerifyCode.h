#pragma once
// The picture code of the login dialog: four characters drawn from an alphabet, painted
// slanted and shifted at random over noise lines, so that a program reading the screen
// has work to do while a person reads it at a glance.

#include <QPixmap>
#include <QRandomGenerator>
#include <QString>

namespace verify_code {

inline constexpr int kWidth = 121;
inline constexpr int kHeight = 34;
inline constexpr int kLength = 4;

// Type 0 digits, 1 upper-case letters, any other letters and digits.
QString Alphabet(int type);
QString Make(int type, QRandomGenerator& random);
QPixmap Draw(const QString& code, QRandomGenerator& random);
// Typed and shown code compare without regard to case.
bool Matches(const QString& typed, const QString& shown);

} // namespace verify_code
