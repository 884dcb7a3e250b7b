#pragma once
// The second reversible text scrambler: a random six-digit prefix, then three decimal
// digits per scrambled byte. Carries the agent-group password to the server and the
// monitoring-centre key from it, so its constants (ScramblerKeys.h) are shared with the
// server.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The code of the GBK bytes of text: 6 + 3 x length decimal digits. Two calls with the
// same text give different prefixes.
QString EncodeText(const QString& text);

// The text of a code; scrambler_keys::kDecodeMarker when the code cannot be decoded.
QString DecodeText(const QString& code);

// The same, but a code that cannot be decoded gives nullopt.
std::optional<QString> TryDecodeText(const QString& code);

// The byte forms of the two (any bytes, NUL included).
QString EncodeBytes(QByteArrayView bytes);
std::optional<QByteArray> DecodeBytes(QStringView code);
