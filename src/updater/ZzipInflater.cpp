/*
 * Inflates one zlib stream in 64 KB pieces into a QSaveFile, which is committed only if the whole
 * input proved to be exactly that stream.
 */
#include "ZzipInflater.h"

#include <QFile>
#include <QSaveFile>
#include <zlib.h>

namespace updrift {

qint64 DecompressFile(const QString& input, const QString& output, qint64 maxOutput) {
    QFile in(input);
    QSaveFile out(output);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return -1;
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray inBuf(kChunk, Qt::Uninitialized);
    QByteArray outBuf(kChunk, Qt::Uninitialized);
    int rc = Z_OK;
    bool failed = false;
    qint64 written = 0;
    while (rc != Z_STREAM_END && !failed) {
        const qint64 n = in.read(inBuf.data(), kChunk);
        if (n <= 0) {
            failed = true; // read error, or the stream ends before its end marker
            break;
        }
        stream.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        stream.avail_in = uInt(n);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            stream.avail_out = uInt(kChunk);
            rc = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR is no damage: when output fills the buffer exactly, the extra pass has
            // nothing to produce and zlib says so. The outer loop then reads on.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                failed = true;
                break;
            }
            const qint64 produced = kChunk - stream.avail_out;
            written += produced;
            // Checked before writing, so the temporary file never grows past maxOutput.
            if (written > maxOutput) {
                failed = true;
                break;
            }
            if (produced > 0 && out.write(outBuf.constData(), produced) != produced) {
                failed = true;
                break;
            }
        } while (stream.avail_out == 0 && rc != Z_STREAM_END);
        // Bytes after the stream's end mean the file is not what the list named.
        if (rc == Z_STREAM_END && (stream.avail_in > 0 || !in.atEnd()))
            failed = true;
    }
    inflateEnd(&stream);
    if (failed || !out.commit()) {
        out.cancelWriting(); // the temporary file goes, whatever was at output stays untouched
        return -1;
    }
    // Can be 0 for a valid stream with no content; an empty input file gives -1 instead.
    return written;
}

} // namespace updrift
