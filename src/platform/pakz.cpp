/*
 * Packs and unpacks zlib streams in memory, holding the unpacked size to the caller's cap.
 * UnCompress inflates into a buffer that grows in steps, then sorts the outcome into a status; it
 * hands out bytes only with Ok, never a partial result.
 */
#include "pakz.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace pakz {

Expanded UnCompress(QByteArrayView source, qsizetype cap) {
    Expanded result;
    // zlib counts its input in a uInt, so a larger source cannot be passed in one piece.
    if (source.isEmpty() || cap < 0 || source.size() > qsizetype(std::numeric_limits<uInt>::max()))
        return result;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return result;

    // Grow the output as the stream demands, one byte past the cap so that an output of
    // exactly cap bytes is told apart from a larger one.
    const qsizetype limit = cap + 1;
    QByteArray out;
    out.resize(std::min<qsizetype>(limit, std::max<qsizetype>(4096, source.size() * 4)));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.data()));
    stream.avail_in = static_cast<uInt>(source.size());
    qsizetype produced = 0;
    int rc = Z_OK;
    while (true) {
        if (produced == out.size()) {
            // With a cap of 10000 and a 100-byte source the buffer grows 4096, 8192, 10001; once
            // that last byte is filled, the output is too large.
            if (out.size() >= limit)
                break;
            out.resize(std::min<qsizetype>(limit, out.size() * 2));
        }
        // Set anew on each pass, because resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - static_cast<qsizetype>(stream.avail_out);
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR))
            break;
        // No progress with output room left: the input ran out before the stream ended.
        if (rc == Z_BUF_ERROR && stream.avail_out > 0)
            break;
        // All input is used and inflate still left room, so nothing more can come out.
        if (stream.avail_in == 0 && stream.avail_out > 0)
            break;
    }
    const bool trailing = stream.avail_in > 0;
    inflateEnd(&stream);

    // The size is tested first: a stream that ends at exactly cap + 1 bytes also reports
    // Z_STREAM_END and would otherwise pass as Ok.
    if (produced > cap)
        result.status = Status::TooLarge;
    else if (rc == Z_STREAM_END)
        result.status = trailing ? Status::Corrupt : Status::Ok;
    else if (rc == Z_OK || rc == Z_BUF_ERROR)
        result.status = Status::Truncated;
    else
        result.status = Status::Corrupt;
    if (result.status == Status::Ok) {
        out.truncate(produced);
        result.bytes = std::move(out);
    }
    return result;
}

QByteArray Compress(QByteArrayView source) {
    // The worst-case size lets one call suffice; compress2 then replaces it with the size written.
    // Even an empty source yields a few bytes, so an empty result means failure.
    uLongf size = compressBound(static_cast<uLong>(source.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(source.data()),
                  static_cast<uLong>(source.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

const char* statusText(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Corrupt:
        return "compressed data is damaged";
    case Status::Truncated:
        return "compressed data is incomplete";
    case Status::TooLarge:
        return "compressed data expands beyond the limit";
    }
    // Reached only by a value outside the cases above.
    return "unknown";
}

} // namespace pakz
