#pragma once
// The translation key table: one row per translatable property of every form, and the key
// prefixes. A row's identifier in a translation library's string table is its position in
// the table, so a library is built from this same table. Plain C++ (no Qt): the translation
// libraries compile this unit too.

#include <cstddef>
#include <span>
#include <string_view>

struct TransKeyRow {
    const char* key;     // prefix "." form "." component suffix
    const char* chinese; // UTF-8; the form's own text, for library builders and checks
};

// SQuillmark, VQuillmark, pl_genorder, pl_unifiedauth, pl_agentorder, Replacer, Updrift,
// Printer, pl_fastkeys.
inline constexpr std::size_t kTransKeyPrefixCount = 9;
extern const char* const kTransKeyPrefixes[kTransKeyPrefixCount];
inline constexpr std::size_t kClientKeyPrefix = 0;  // the client's forms
inline constexpr std::size_t kUpdaterKeyPrefix = 6; // the updater's forms

// The whole table, shared by the client and the updater.
std::span<const TransKeyRow> TransKeyTable();

// The first row of rows whose key equals key, both trimmed and compared without regard to
// (ASCII) case; -1 when there is none.
int FindTransKeyRow(std::span<const TransKeyRow> rows, std::string_view key);
