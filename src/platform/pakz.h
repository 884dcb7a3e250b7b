#pragma once
// The compressed format of the site answers and the update service's file list: a zlib
// stream. UnCompress reports every failure to its caller instead of handing back a
// partial or empty text that would parse as an answer without content.

#include <QByteArray>
#include <QByteArrayView>

namespace pakz {

// No answer of a peer expands to more; a larger output is treated as hostile.
inline constexpr qsizetype kMaxExpandedSize = qsizetype(1) << 20;

enum class Status {
    Ok,
    Corrupt,   // not a zlib stream, a damaged one, or bytes after its end
    Truncated, // the stream ends before its end marker
    TooLarge,  // expands to more than the cap
};

struct Expanded {
    Status status = Status::Corrupt;
    QByteArray bytes; // empty unless status is Ok
    bool ok() const { return status == Status::Ok; }
};

// Expands one whole zlib stream of at most cap bytes of output.
Expanded UnCompress(QByteArrayView source, qsizetype cap = kMaxExpandedSize);

// The stream that UnCompress expands (the peers' side).
QByteArray Compress(QByteArrayView source);

// A short English description of a status, for logs and error texts.
const char* statusText(Status status);

} // namespace pakz
