#pragma once
// Interface translation: the language setting (Client.ini [Language] LType), the translation
// library locales/Idiomat<LType>.so (see IdiomatAbi.h) and the lookups. While no translation
// is active (Chinese, no library, a library without GetTransNoToMsgInfo) every operation
// answers its input unchanged. Thread-safe: calls into the library are serialised and their
// answers copied before the next call.

#include "uTransConst.h"

#include <QByteArray>
#include <QString>
#include <span>

inline constexpr int kChineseLType = 2052;
inline constexpr int kEnglishLType = 1033;

// Kinds of TranslateText.
inline constexpr char kTransMsg = '0';  // message text
inline constexpr char kTransErr = '1';  // server error: source the code, default the error text
inline constexpr char kTransDict = '2'; // dictionary word

// Where the language setting and the library are looked for. Loading happens once, on the
// first use, from the running program; tests (and the updater) load explicitly.
struct TranslationSetup {
    QString programDir;      // Client.ini and locales/ live here
    QString programFileName; // file name of the program, for the version reset below
    // LType falls back to Chinese (and is written back) when the library's fourth version part
    // is at least this and the program's file name contains "Quillmark".
    int resetFromFourthPart = 8;
};

bool LoadTranslationLibrary();
bool LoadTranslationLibrary(const TranslationSetup& setup);
bool FreeTranslationLibrary();

int LType();
bool IsTranslationActive();
// "Idiomat<lType>.so" under programDir/locales; empty for Chinese or a missing file.
QString TranslationLibraryPath(const QString& programDir, int lType);
bool SaveLanguageSetting(const QString& section, const QString& key, const QString& value);
QString ProgramDir();  // of the loaded setup
QString ProgramPath(); // programDir + programFileName

QString TranslateText(const QString& source, char kind, const QString& defaultText = {});
QString TranslateByKey(const QString& key, const QString& defaultText);
QString TranslateTradeWords(const QString& text);
// The bytes of a named picture of the library; empty when there is none or no translation.
QByteArray LoadTranslatedResource(const QString& name, const QString& resourceType);

// Text before / after the first separator (empty when it does not occur); the N-th piece
// (from 1) of text followed by one more separator, empty for N = 0.
QString TextBeforeSeparator(const QString& text, QChar separator);
QString TextAfterSeparator(const QString& text, QChar separator);
QString GetSeparatedPiece(const QString& text, QChar separator, int n);

// Tests with forms of their own use another key table; an empty span restores the real one.
void SetTransKeyTableForTests(std::span<const TransKeyRow> rows);
std::span<const TransKeyRow> ActiveTransKeyTable();
