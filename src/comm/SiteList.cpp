/*
 * Turns the login-server section of an ini file into site entries and keeps the number of the
 * current one there. LoadSiteList reads a count, then that many numbered keys, and passes each
 * value through ParseSiteLine, which rejects no line: a missing field becomes empty and an
 * unusable port becomes 0. Site numbers start at 1, so the result of ReadCurrentSiteIndex can go
 * straight to SiteByIndex, where 0 gives no site.
 */
#include "SiteList.h"

#include "platform/Gbk.h"
#include "platform/IniFile.h"

#include <charconv>

namespace {

const QString kSection = QStringLiteral("LoginServer");

QString cutTo(const QString& text, int width) {
    return gbk::decode(gbk::encodeCut(text, width));
}

// The number must fill the whole trimmed field: " 8008 " gives 8008, while "8008x", "+80" and
// "70000" all give 0.
std::uint16_t portOf(const QString& field) {
    const QByteArray text = field.trimmed().toLatin1();
    int value = 0;
    const char* end = text.constData() + text.size();
    const auto [ptr, ec] = std::from_chars(text.constData(), end, value);
    // Taking the low 16 bits of a larger number would ask an unrelated port.
    if (text.isEmpty() || ec != std::errc() || ptr != end || value < 1 || value > 65535)
        return 0;
    return static_cast<std::uint16_t>(value);
}

} // namespace

TServerItem ParseSiteLine(const QString& line) {
    const QStringList fields = line.split(QLatin1Char(';'));
    TServerItem item;
    item.Name = cutTo(fields.value(0), TServerItem::kNameWidth);
    item.Address = cutTo(fields.value(1), TServerItem::kAddressWidth);
    item.Port = portOf(fields.value(2));
    return item;
}

QList<TServerItem> LoadSiteList(const IniFile& clientIni) {
    const QString fallback = QStringLiteral("test;127.0.0.1;8008");
    QList<TServerItem> sites;
    const long long count = clientIni.readInteger(kSection, QStringLiteral("Count"), 0);
    // A damaged count cannot make the list unbounded: each site needs its own key anyway.
    for (long long i = 1; i <= count && i <= 10000; ++i)
        sites.append(
            ParseSiteLine(clientIni.readString(kSection, QStringLiteral("Server%1").arg(i), fallback)));
    return sites;
}

int ReadCurrentSiteIndex(const IniFile& clientIni) {
    const long long index = clientIni.readInteger(kSection, QStringLiteral("index"), 0);
    return index < 0 || index > 1000000 ? 0 : int(index);
}

bool WriteCurrentSiteIndex(IniFile& clientIni, int index) {
    return clientIni.writeInteger(kSection, QStringLiteral("index"), index);
}

const TServerItem* SiteByIndex(const QList<TServerItem>& sites, int index) {
    if (index < 1 || index > sites.size())
        return nullptr;
    // Number 1 is sites[0]. The pointer refers into the caller's list and holds only while that
    // list lives unchanged.
    return &sites[index - 1];
}
