#pragma once
// The entry point of the monitoring centre's key library (CFMMCEncryptApi.so): it turns
// the key number, the key, the account and the company id into the login token of the
// centre's bill site. Returns 0 and a NUL-terminated token of at most 20 characters in
// `token` (21 bytes, zero-filled by the caller); any other result leaves no token.

#include <cstdint>

extern "C" {
using CFMMCEncryptFn = std::int32_t (*)(std::int32_t keyNumber, const char* key, const char* account,
                                        const char* companyId, char* token);
}

inline constexpr char kCfmmcLibraryName[] = "CFMMCEncryptApi";
inline constexpr char kCfmmcEntryName[] = "CFMMCEncrypt";
inline constexpr int kCfmmcTokenBytes = 21;
