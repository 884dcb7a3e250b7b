#pragma once
// Inflates a downloaded ".Zzip" file (one zlib stream) into its plain file, in chunks, so
// that a large program never has to fit in memory twice.

#include <QString>

namespace updrift {

// The output's size, or -1 when the input is no whole zlib stream (damaged, cut short or
// followed by other bytes) or a file cannot be opened or written. The output is written
// only through this call; on -1 the caller removes it.
qint64 DecompressFile(const QString& input, const QString& output);

} // namespace updrift
