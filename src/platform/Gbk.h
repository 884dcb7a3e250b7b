#pragma once
// The one conversion between the program's QString text and code page 936 (GBK), the
// encoding of every edge: wire, files, plug-in records and translation libraries.
// Widths are counted in GBK bytes and a cut never splits a double-byte character.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>

namespace gbk {

// QString to GBK bytes; a character GBK cannot hold becomes "?" (one per character,
// invisible formatting characters and unpaired surrogates included).
QByteArray encode(const QString& text);

// encode() into out, which has room for 2 * text.size() bytes; returns the bytes written.
// For writers that put text straight into their own buffer.
qsizetype encodeTo(char* out, QStringView text);

// GBK bytes to QString; an invalid sequence becomes U+FFFD, a lead byte without its
// trail byte at the end included.
QString decode(QByteArrayView bytes);

// decode() into text, reusing its storage when no other QString shares it: readers that
// convert cell after cell into the same QString allocate nothing once it is large enough.
void decodeInto(QString& text, QByteArrayView bytes);

// Number of GBK bytes of text.
qsizetype byteLength(const QString& text);

// The longest prefix of bytes of at most maxBytes that ends on a character boundary.
QByteArray cut(QByteArrayView bytes, qsizetype maxBytes);

// encode() then cut().
QByteArray encodeCut(const QString& text, qsizetype maxBytes);

// Writes text into a fixed-width character field: at most width bytes, cut at a
// character boundary, the rest zero-filled (no terminator when the text fills it).
void toField(char* field, std::size_t width, const QString& text);

// Reads a fixed-width character field: up to its first NUL, never past width.
QString fromField(const char* field, std::size_t width);

// fromField of a whole character-array member of a record.
template <std::size_t N> QString fromField(const char (&field)[N]) { return fromField(field, N); }

// The bytes of a fixed-width field up to its first NUL, never past width.
QByteArray fieldBytes(const char* field, std::size_t width);

} // namespace gbk
