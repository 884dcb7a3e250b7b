#pragma once
// The certificate check without a window, before every bank transfer: the password typed
// at login against the kind last verified (MyTrade.ini [Param] EKEYIndex). No box is shown;
// the caller reports a failure.

#include <QString>

class TRCDoneForCA {
public:
    QString FundAccount;
    QString ClientName;
    QString Password; // the certificate password of this login

    // True when the library verified. False when the library or its export is missing or
    // it refused. An index beyond the library's kinds checks the first kind.
    bool CheckCertificate(const QString& programFolder, const QString& preferencesPath) const;
};
