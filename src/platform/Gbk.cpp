#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace gbk {
namespace {

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A byte from 0x81 to 0xFE opens a double-byte character.
bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

} // namespace

QByteArray encode(const QString& text) {
    // Converters keep state; one per thread keeps every caller independent and cheap.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    return out;
}

QString decode(QByteArrayView bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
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
