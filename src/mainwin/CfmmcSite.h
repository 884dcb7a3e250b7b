#pragma once
// The monitoring centre's bill site: its address with the investor's key, the check that
// only a web address is ever handed to the desktop, and the marker file that lets the
// automatic opening happen once a calendar day per account.

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>

struct TCfmmcLogin {
    QString CompanyId;
    QString FundAccount; // trimmed by the address
    QString KeyId;
    QString Token;
    bool Complete() const { return !CompanyId.isEmpty() && !KeyId.isEmpty() && !Token.isEmpty(); }
};

// site: the investor-service site (a setting). With a complete login the key path
// "/loginByKey.do" and its query, every value encoded (a token holding "&" or "+" stays one
// value); otherwise the site's root.
QUrl CfmmcSiteAddress(const QUrl& site, const TCfmmcLogin& login);

// Only http and https addresses with a host are opened.
bool IsWebAddress(const QUrl& address);

// Opens address with opener (the desktop's handler) when it is a web address; false otherwise.
using UrlOpener = std::function<bool(const QUrl&)>;
bool OpenWebAddress(const QUrl& address, const UrlOpener& opener);

// ShowCfmmcBill.ini: an empty file whose modification date is the day of the last automatic
// opening. TakeToday answers whether today's automatic opening is still due and, when it
// is, marks today (creating or truncating the file and setting its time to now). A marker
// that cannot be written refuses the opening: error says why.
class CfmmcDailyMarker {
public:
    static constexpr const char* kFileName = "ShowCfmmcBill.ini";
    static bool TakeToday(const QString& path, const QDateTime& now, QString* error = nullptr);
};

// TfrmMain.OpenCfmmcSite as logic: mode 0 follows the key answer and opens only with
// AutoLogin set and once a day; mode 1 is the button, at any time, and asks for the key
// (queryKey) when the login is incomplete.
struct TCfmmcOpenRequest {
    int Mode = 1;
    bool AutoLogin = false;
    QUrl Site; // the site the login server named ([CFMMC]); outside input
    TCfmmcLogin Login;
    QString MarkerPath; // the account's ShowCfmmcBill.ini
    QDateTime Now;
};
enum class TCfmmcOpenResult { Opened, NotDue, MarkerFailed, NotWebAddress };
TCfmmcOpenResult OpenCfmmcSite(const TCfmmcOpenRequest& request, const UrlOpener& opener,
                               const std::function<void()>& queryKey, QString* error = nullptr);
