#pragma once
// Inflates a downloaded ".Zzip" file (one zlib stream) into its plain file, in chunks, so
// that a large program never has to fit in memory twice.

#include <QString>

namespace updrift {

// No update file inflates to more than this: a small ".Zzip" that expands without end would
// otherwise fill the disk.
inline constexpr qint64 kMaxInflatedSize = qint64(1) << 30;

// The output's size, or -1 when the input is no whole zlib stream (damaged, cut short or
// followed by other bytes), inflates to more than maxOutput bytes, or a file cannot be opened
// or written. The output appears only whole: it is inflated beside its place and renamed over
// it at the end, so a failure or a crash halfway never leaves a cut program where a good one
// was.
qint64 DecompressFile(const QString& input, const QString& output, qint64 maxOutput = kMaxInflatedSize);

} // namespace updrift
