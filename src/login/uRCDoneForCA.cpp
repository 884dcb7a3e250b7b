/*
 * Loads the certificate library for one silent check, without a parent window or hint label, and
 * verifies the stored kind with the login's data; every failure comes back as plain false.
 */
#include "uRCDoneForCA.h"

#include "CvicaLibrary.h"

#include "platform/IniFile.h"

bool TRCDoneForCA::CheckCertificate(const QString& programFolder, const QString& preferencesPath) const {
    TCvicaLibrary library;
    if (library.Load(programFolder, nullptr, nullptr) != TCvicaLibrary::LoadResult::Loaded || !library.HasChecker())
        return false;
    long long index = IniFile(preferencesPath).readInteger(QStringLiteral("Param"), QStringLiteral("EKEYIndex"), 0);
    if (index < 0 || index >= library.ListKinds().size())
        index = 0;
    return library.Verify(int(index), FundAccount, ClientName, Password).Result != 0;
}
