// Our build of the monitoring centre's key library. The centre's own token scheme is not
// ours to know; this one derives a 20-character token from every input, so that a change
// of key, key number, account or company gives another token and the same inputs the
// same one.

#include "platform/cfmmc/CFMMCEncryptApi.h"

#include <cstring>

#ifndef CFMMC_FORCED_RESULT
#define CFMMC_FORCED_RESULT 0
#endif

namespace {

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t mix(std::uint64_t hash, const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        hash = (hash ^ *p) * kFnvPrime;
    return (hash ^ 0x1f) * kFnvPrime; // a separator, so "ab"+"c" differs from "a"+"bc"
}

std::uint64_t digest(std::uint64_t seed, std::int32_t keyNumber, const char* key, const char* account,
                     const char* companyId) {
    std::uint64_t hash = seed;
    const std::uint32_t number = static_cast<std::uint32_t>(keyNumber);
    for (int i = 0; i < 4; ++i)
        hash = (hash ^ ((number >> (8 * i)) & 0xff)) * kFnvPrime;
    return mix(mix(mix(hash, key), account), companyId);
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t
CFMMCEncrypt(std::int32_t keyNumber, const char* key, const char* account, const char* companyId,
             char* token) {
    if (CFMMC_FORCED_RESULT != 0)
        return CFMMC_FORCED_RESULT;
    if (!key || !account || !companyId || !token || !*key || !*account || !*companyId)
        return -1;
    static const char kDigits[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    constexpr std::uint64_t kBase = sizeof kDigits - 1;
    std::uint64_t high = digest(14695981039346656037ull, keyNumber, key, account, companyId);
    std::uint64_t low = digest(0x6a09e667f3bcc909ull, keyNumber, key, account, companyId);
    for (int i = 0; i < 20; ++i) {
        std::uint64_t& part = i < 10 ? high : low;
        token[i] = kDigits[part % kBase];
        part /= kBase;
    }
    token[20] = '\0';
    return 0;
}
