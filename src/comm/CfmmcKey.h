#pragma once
// The monitoring centre's login for its bill site, made from the key answer (1532) by the
// centre's library CFMMCEncryptApi.so, loaded from a folder for this one call and
// unloaded right after. The key and the token are secrets: never logged or shown here.

#include <QString>
#include <cstdint>
#include <optional>

struct TCfmmcLogin {
    QString CompanyId; // the company id, trimmed
    QString KeyId;     // the key number as decimal text
    QString Token;     // the site's login token
};

struct TCfmmcKeyAnswer {
    QString CompanyId;      // company_id as received (untrimmed)
    std::int64_t KeyId = 0; // key_id
    QString ScrambledKey;   // cfmmc_key, trimmed, still scrambled
    QString FundAccount;    // the login record's account
};

// nullopt when the answer holds no key, the key cannot be unscrambled, the library or its
// entry point is missing, or the library refuses (a non-zero result).
std::optional<TCfmmcLogin> MakeCfmmcLogin(const QString& libraryFolder, const TCfmmcKeyAnswer& answer);

// The library's file in a folder.
QString CfmmcLibraryPath(const QString& libraryFolder);
