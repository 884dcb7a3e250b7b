/*
 * Answers a key request from the configuration, testing the account before the company, so an
 * unknown account is reported even when no key is configured.
 */
#include "SimCfmmc.h"

#include "foundation/Cl_crypt32.h"

namespace sim {

SimAnswer SimCfmmc::key(const SimRow& request) const {
    if (!config_.account(field(request, "fund_account")))
        return SimAnswer::failure(SimError::NoSuchAccount);
    if (config_.cfmmc.companyId.isEmpty())
        return SimAnswer::failure(SimError::NoCfmmcKey);
    // A key number of 5 leaves as the text 20.
    SimRow row;
    row[QStringLiteral("company_id")] = config_.cfmmc.companyId;
    // The client shifts the key number back by two bits.
    row[QStringLiteral("key_id")] = QString::number(qint64(config_.cfmmc.keyNumber) << 2);
    row[QStringLiteral("cfmmc_key")] = EncodeText(config_.cfmmc.key);
    return SimAnswer::ok({row});
}

} // namespace sim
