#pragma once
// The site list of Client.ini [LoginServer] as the main window and the site switch read it:
// one site per "Server<i>" key (i from 1 to Count), "name;address;port", and the number of
// the site used last in "index" (from 1; 0 none). The editing dialog comes with the login
// subsystem; this reader is the one the running client uses.

#include <QList>
#include <QString>
#include <cstdint>

class IniFile;

struct TServerItem {
    static constexpr int kNameWidth = 51;    // GBK bytes
    static constexpr int kAddressWidth = 16; // GBK bytes

    QString Name;
    QString Address;
    // 0 when the field is no decimal number from 1 to 65535: such a site cannot be asked.
    std::uint16_t Port = 0;
};

// Fields by position between the semicolons; a missing field is empty. The name and the
// address are cut to their widths at a character boundary.
TServerItem ParseSiteLine(const QString& line);

// Every site in file order; an absent "Server<i>" key gives the site "test" at the
// loopback address, port 8008.
QList<TServerItem> LoadSiteList(const IniFile& clientIni);

// [LoginServer] index: 0 when absent or not a number.
int ReadCurrentSiteIndex(const IniFile& clientIni);
bool WriteCurrentSiteIndex(IniFile& clientIni, int index);

// The site numbered index (from 1) of sites; nullptr when index is 0 or beyond the list.
const TServerItem* SiteByIndex(const QList<TServerItem>& sites, int index);
