#include "Gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>
#include <QStringEncoder>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

namespace gbk {
namespace {

// A byte from 0x81 to 0xFE opens a double-byte character.
bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The converters of the platform are the reference for every mapping; they keep state,
// so one per thread keeps every caller independent.
QStringDecoder& platformDecoder() {
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder;
}

QStringEncoder& platformEncoder() {
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder;
}

// A line feed is never a trail byte and never part of a double-byte character's text,
// so it separates the items of one platform conversion without changing any of them.
constexpr char kSeparator = '\n';

// The platform's mapping of every well-formed double-byte character, read from it once:
// converting text cell by cell through the platform is the codec's largest cost. A zero
// entry is a pair the platform does not map to one code unit; text holding one, or a byte
// that is neither ASCII nor such a pair, goes through the platform whole.
struct DecodeTable {
    std::array<char16_t, 0x80 * 0x100> units{}; // [lead - 0x80][trail]

    DecodeTable() {
        QByteArray pairs;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                pairs.append(char(lead)).append(char(trail)).append(kSeparator);
            }
        }
        const QString text = platformDecoder().decode(pairs);
        const QStringList items = text.split(QChar(kSeparator));
        qsizetype i = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail, ++i) {
                if (i < items.size() && items[i].size() == 1 && items[i][0] != QChar::ReplacementCharacter)
                    units[std::size_t(lead - 0x80) * 0x100 + std::size_t(trail)] = items[i][0].unicode();
            }
        }
    }

    char16_t pair(unsigned char lead, unsigned char trail) const {
        return units[std::size_t(lead - 0x80) * 0x100 + trail];
    }
};

const DecodeTable& decodeTable() {
    static const DecodeTable table;
    return table;
}

// The platform's encoding of every character of the basic plane outside ASCII, read from
// it once: 0 when it has none (the platform writes "?" for most of those and nothing at
// all for invisible formatting characters), a byte below 0x100, else lead << 8 | trail.
struct EncodeTable {
    std::array<std::uint16_t, 0x10000> codes{};

    EncodeTable() {
        QString chars;
        chars.reserve(2 * 0x10000);
        for (int u = 0x80; u < 0x10000; ++u) {
            if (!QChar::isSurrogate(char32_t(u)))
                chars.append(QChar(char16_t(u))).append(QChar(kSeparator));
        }
        const QByteArray bytes = platformEncoder().encode(chars);
        const QList<QByteArray> items = bytes.split(kSeparator);
        qsizetype i = 0;
        for (int u = 0x80; u < 0x10000; ++u) {
            if (QChar::isSurrogate(char32_t(u)))
                continue;
            const QByteArray item = i < items.size() ? items[i] : QByteArray();
            ++i;
            if (item.size() == 1 && item[0] != '?')
                codes[std::size_t(u)] = static_cast<unsigned char>(item[0]);
            else if (item.size() == 2)
                codes[std::size_t(u)] = std::uint16_t(static_cast<unsigned char>(item[0]) << 8 |
                                                      static_cast<unsigned char>(item[1]));
        }
    }
};

const EncodeTable& encodeTable() {
    static const EncodeTable table;
    return table;
}

// Decodes ASCII and mapped pairs into out (room for bytes.size() units); -1 at the first
// byte that needs the platform.
qsizetype decodeFast(QByteArrayView bytes, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    if (i == n)
        return n;
    const char16_t* units = decodeTable().units.data();
    qsizetype o = i;
    while (i < n) {
        const unsigned c = in[i];
        if (c < 0x80) {
            out[o++] = char16_t(c);
            ++i;
            continue;
        }
        if (!isLeadByte(static_cast<unsigned char>(c)) || i + 1 == n)
            return -1;
        const char16_t u = units[((c - 0x80) << 8) | in[i + 1]];
        if (u == 0)
            return -1;
        out[o++] = u;
        i += 2;
    }
    return o;
}

// The platform's reading, except that a lead byte left alone at the end becomes U+FFFD
// like every other broken sequence (the platform would drop it): a separator behind it
// makes it an ordinary broken pair.
QString decodeByPlatform(QByteArrayView bytes) {
    QByteArray withEnd;
    withEnd.reserve(bytes.size() + 1);
    withEnd.append(bytes).append(kSeparator);
    QString text = platformDecoder().decode(withEnd);
    text.chop(1);
    return text;
}

} // namespace

qsizetype encodeTo(char* out, QStringView text) {
    const qsizetype n = text.size();
    const char16_t* in = text.utf16();
    // ASCII, nearly every code and number the program sends, is copied without the table.
    qsizetype i = 0;
    while (i < n && in[i] < 0x80) {
        out[i] = char(in[i]);
        ++i;
    }
    if (i == n)
        return n;
    const EncodeTable& table = encodeTable();
    qsizetype w = i;
    for (; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            out[w++] = char(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
            ++i; // beyond the basic plane: GBK holds none of it, one "?" per character
        const std::uint16_t code = QChar::isSurrogate(u) ? 0 : table.codes[u];
        if (code == 0)
            out[w++] = '?';
        else if (code < 0x100)
            out[w++] = char(code);
        else {
            out[w++] = char(code >> 8);
            out[w++] = char(code & 0xFF);
        }
    }
    return w;
}

QByteArray encode(const QString& text) {
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    out.truncate(encodeTo(out.data(), text));
    return out;
}

QString decode(QByteArrayView bytes) {
    QString text;
    decodeInto(text, bytes);
    return text;
}

void decodeInto(QString& text, QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        text = QString::fromLatin1(bytes.data(), 0);
        return;
    }
    // Reuses the text's own storage when no one else holds it; a cell's few bytes are
    // decoded on the stack first, so the text is sized once.
    if (!text.isDetached())
        text = QString();
    char16_t local[256];
    if (bytes.size() <= qsizetype(std::size(local))) {
        const qsizetype n = decodeFast(bytes, local);
        if (n < 0) {
            text = decodeByPlatform(bytes);
            return;
        }
        text.resize(n);
        std::memcpy(text.data(), local, std::size_t(n) * sizeof(char16_t));
        return;
    }
    text.resize(bytes.size());
    const qsizetype n = decodeFast(bytes, reinterpret_cast<char16_t*>(text.data()));
    if (n >= 0)
        text.truncate(n);
    else
        text = decodeByPlatform(bytes);
}

qsizetype byteLength(const QString& text) { return encode(text).size(); }

QByteArray cut(QByteArrayView bytes, qsizetype maxBytes) {
    if (maxBytes <= 0)
        return {};
    if (bytes.size() <= maxBytes)
        return bytes.toByteArray();
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype step = isLeadByte(static_cast<unsigned char>(bytes[end])) && end + 1 < bytes.size() ? 2 : 1;
        if (end + step > maxBytes)
            break;
        end += step;
    }
    return bytes.first(end).toByteArray();
}

QByteArray encodeCut(const QString& text, qsizetype maxBytes) { return cut(encode(text), maxBytes); }

void toField(char* field, std::size_t width, const QString& text) {
    std::memset(field, 0, width);
    const QByteArray bytes = encodeCut(text, static_cast<qsizetype>(width));
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QByteArray fieldBytes(const char* field, std::size_t width) {
    const void* nul = std::memchr(field, 0, width);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
    return QByteArray(field, static_cast<qsizetype>(length));
}

QString fromField(const char* field, std::size_t width) { return decode(fieldBytes(field, width)); }

} // namespace gbk
