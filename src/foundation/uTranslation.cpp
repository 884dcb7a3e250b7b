/*
 * Translates the program's Chinese texts through a shared library chosen by the language number in
 * Client.ini. The first call that needs the library loads it and binds its functions into one
 * shared state; later calls reuse them. TranslateText sends the text itself as GBK, while
 * TranslateByKey sends a row number of the key table. Functions whose names end in Locked expect
 * the caller to hold the state's mutex; it is not recursive, so code that holds it must not call
 * lookup or the public functions that lock. Without an active library, callers get their own text
 * or an empty result.
 */
#include "uTranslation.h"

#include "IdiomatAbi.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"
#include "platform/VersionNote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr char kLanguageSection[] = "Language";
constexpr char kLTypeKey[] = "LType";

// The only state of the shared foundation. One mutex guards it and every call into the
// library, whose answers live only until its next call.
struct TranslationState {
    std::mutex mutex;
    // Set by a failed load too, so a missing library is not searched for again with each text.
    bool attempted = false;
    TranslationSetup setup;
    int lType = kChineseLType;
    QString libraryPath;
    std::unique_ptr<QLibrary> library;
    bool loaded = false;
    IdiomatLookupFn msgInfo = nullptr;
    IdiomatLookupFn errInfo = nullptr;
    IdiomatLookupFn dictInfo = nullptr;
    IdiomatLookupFn noToMsgInfo = nullptr;
    IdiomatLookupFn noToErrInfo = nullptr;
    IdiomatLookupFn noToDictInfo = nullptr;
    IdiomatLoadStringFn loadString = nullptr;
    IdiomatFindResourceFn findResource = nullptr;
    // Empty means TransKeyTable is used. The span owns nothing, so whoever sets it keeps the rows
    // alive.
    std::span<const TransKeyRow> testTable;
};

// Built on first use, so it is ready even for a call made while other static objects are being set
// up.
TranslationState& state() {
    static TranslationState s;
    return s;
}

bool activeLocked(const TranslationState& s) {
    return s.loaded && !s.libraryPath.isEmpty() && s.lType != kChineseLType;
}

// The function pointers lead into the library's code and are cleared before it is unloaded.
// attempted stays as it is, so later lookups do not bring a freed library back by themselves;
// lType and libraryPath also stay, and it is loaded that makes activeLocked false.
void freeLocked(TranslationState& s) {
    s.loaded = false;
    s.msgInfo = s.errInfo = s.dictInfo = nullptr;
    s.noToMsgInfo = s.noToErrInfo = s.noToDictInfo = nullptr;
    s.loadString = nullptr;
    s.findResource = nullptr;
    if (s.library) {
        s.library->unload();
        s.library.reset();
    }
}

QString clientIniPath(const TranslationSetup& setup) {
    return QDir(setup.programDir).filePath("Client.ini");
}

// The fourth part of a four-part version as a number; nullopt when it is none.
std::optional<int> fourthVersionPart(const QString& version) {
    const QStringList parts = version.split('.');
    if (parts.size() < 4)
        return std::nullopt;
    const QByteArray digits = parts[3].trimmed().toLatin1();
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so "35b" yields 35 with end before
    // the last character; comparing end rejects it. A number too large for int shows up in ec.
    if (ec != std::errc() || end != digits.constData() + digits.size() || digits.isEmpty())
        return std::nullopt;
    return value;
}

// Any library in use is dropped first, so each early return below leaves the state unloaded.
bool loadLocked(TranslationState& s, const TranslationSetup& setup) {
    freeLocked(s);
    s.attempted = true;
    s.setup = setup;
    try {
        IniFile ini(clientIniPath(setup));
        const long long lType = ini.readInteger(kLanguageSection, kLTypeKey, kChineseLType);
        // A number outside the range of int falls back to Chinese; a plain cast could turn it into
        // some other language's number.
        s.lType = (lType >= INT32_MIN && lType <= INT32_MAX) ? static_cast<int>(lType) : kChineseLType;
        s.libraryPath = TranslationLibraryPath(setup.programDir, s.lType);
        // Empty for Chinese as well as for a missing file. In the second case lType keeps the
        // configured number, so LType still reports it.
        if (s.libraryPath.isEmpty())
            return false;
        const QString version = version_note::read(s.libraryPath).value_or(QStringLiteral("1.0.0.0"));
        const std::optional<int> fourth = fourthVersionPart(version);
        if (!fourth)
            return false;
        if (*fourth >= setup.resetFromFourthPart && setup.programFileName.contains("Quillmark")) {
            // A library of this build line is not meant for this client: back to Chinese.
            s.lType = kChineseLType;
            // Stored in the file too, so the next load reads Chinese and stops at the empty path.
            ini.writeInteger(kLanguageSection, kLTypeKey, kChineseLType);
            return false;
        }
        s.library = std::make_unique<QLibrary>(s.libraryPath);
        if (!s.library->load()) {
            s.library.reset();
            return false;
        }
        auto bind = [&](const char* name) { return s.library->resolve(name); };
        // resolve answers null for a name the library does not export, so users of these pointers
        // test them before calling.
        s.msgInfo = reinterpret_cast<IdiomatLookupFn>(bind("GetTransMsgInfo"));
        s.errInfo = reinterpret_cast<IdiomatLookupFn>(bind("GetTransErrInfo"));
        s.dictInfo = reinterpret_cast<IdiomatLookupFn>(bind("GetTransDictInfo"));
        s.noToMsgInfo = reinterpret_cast<IdiomatLookupFn>(bind("GetTransNoToMsgInfo"));
        s.noToErrInfo = reinterpret_cast<IdiomatLookupFn>(bind("GetTransNoToErrInfo"));
        s.noToDictInfo = reinterpret_cast<IdiomatLookupFn>(bind("GetTransNoToDictInfo"));
        s.loadString = reinterpret_cast<IdiomatLoadStringFn>(bind("IdiomatLoadString"));
        s.findResource = reinterpret_cast<IdiomatFindResourceFn>(bind("IdiomatFindResource"));
        // This one function decides whether the library counts as loaded; the others may be
        // absent, and their lookups then come back empty.
        s.loaded = s.noToMsgInfo != nullptr;
    } catch (...) {
        s.loaded = false;
    }
    return s.loaded;
}

void ensureLoadedLocked(TranslationState& s) {
    // Without an application object the program's directory is unknown. attempted stays false, so
    // a later call tries again.
    if (s.attempted || !QCoreApplication::instance())
        return;
    TranslationSetup setup;
    setup.programDir = QCoreApplication::applicationDirPath();
    setup.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    loadLocked(s, setup);
}

// One library lookup; the answer is copied before the lock is given up.
QString lookupLocked(IdiomatLookupFn fn, const QString& source) {
    if (!fn)
        return {};
    // Kept in a local variable so that the buffer passed to the library outlives the call.
    const QByteArray bytes = gbk::encode(source);
    // Preset, so a function that writes no answer leaves an empty text and not a stray pointer.
    const char* result = "";
    try {
        fn(bytes.constData(), &result);
    } catch (...) {
        return {};
    }
    return result ? gbk::decode(QByteArrayView(result, qstrlen(result))) : QString();
}

enum class Lookup { Msg, Err, Dict };

// A lookup while translation is active; empty otherwise.
QString lookup(Lookup which, const QString& source) {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    if (!activeLocked(s))
        return {};
    switch (which) {
    case Lookup::Msg:
        return lookupLocked(s.msgInfo, source);
    case Lookup::Err:
        return lookupLocked(s.errInfo, source);
    case Lookup::Dict:
        return lookupLocked(s.dictInfo, source);
    }
    return {};
}

// A server error "[code][message][detail]"; anything else is a plain text.
const QRegularExpression& bracketedError() {
    // Brackets may not occur inside a group, blanks may surround the groups, and a group may be
    // empty: "[12] [text][]" matches, "[12] text" does not.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*\[([^\[\]]*)\]\s*\[([^\[\]]*)\]\s*\[([^\[\]]*)\]\s*$)"));
    return re;
}

// If the library answers "No funds" for 12, "[12][message][detail]" becomes "[12][No funds]" and,
// on a new line, "[detail]". The code inside the brackets is used here, not source.
QString translateServerError(const QString& source, const QString& errorText) {
    const QRegularExpressionMatch m = bracketedError().match(errorText);
    if (!m.hasMatch()) {
        // A plain text: by its code, else the text itself; never rewritten into brackets.
        const QString byCode = lookup(Lookup::Err, source);
        return byCode.isEmpty() ? lookup(Lookup::Err, errorText) : byCode;
    }
    const QString code = m.captured(1).trimmed();
    const QString message = m.captured(2).trimmed();
    QString detail = m.captured(3).trimmed();
    QString translation = lookup(Lookup::Err, code);
    if (translation.isEmpty())
        translation = message;
    static const QString kParams = QStringLiteral("相关参数");
    const qsizetype at = detail.indexOf(kParams);
    if (at >= 0) {
        const QString params = lookup(Lookup::Msg, kParams);
        if (!params.isEmpty())
            detail.replace(at, kParams.size(), params);
    }
    // Rebuilt from the trimmed pieces even when nothing was translated, so the line break appears
    // in that case as well.
    return "[" + code + "][" + translation + "]\r\n[" + detail + "]";
}

} // namespace

bool LoadTranslationLibrary() {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    // Forgets the earlier attempt so that the settings are read again. Without an application
    // object nothing is reloaded, and the present state is reported.
    s.attempted = false;
    ensureLoadedLocked(s);
    return s.loaded;
}

bool LoadTranslationLibrary(const TranslationSetup& setup) {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    return loadLocked(s, setup);
}

bool FreeTranslationLibrary() {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    freeLocked(s);
    return true;
}

int LType() {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return s.lType;
}

bool IsTranslationActive() {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return activeLocked(s);
}

QString TranslationLibraryPath(const QString& programDir, int lType) {
    if (lType == kChineseLType)
        return {};
    const QString path = QDir(programDir).filePath(QStringLiteral("locales/Idiomat%1.so").arg(lType));
    return QFileInfo::exists(path) ? path : QString();
}

bool SaveLanguageSetting(const QString& section, const QString& key, const QString& value) {
    TranslationState& s = state();
    TranslationSetup setup;
    {
        // The lock covers only the copy of the setup; the file is written after its release. The
        // running language stays the same until the library is loaded again.
        std::lock_guard lock(s.mutex);
        ensureLoadedLocked(s);
        setup = s.setup;
    }
    IniFile ini(clientIniPath(setup));
    return ini.writeString(section, key, value);
}

QString ProgramDir() {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return s.setup.programDir;
}

QString ProgramPath() {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return QDir(s.setup.programDir).filePath(s.setup.programFileName);
}

QString TranslateText(const QString& source, char kind, const QString& defaultText) {
    const QString fallback = defaultText.isEmpty() ? source : defaultText;
    // The lock is released again after this check. If the library is freed in between, lookup
    // finds that out itself, and the empty answer leads to the fallback.
    if (!IsTranslationActive())
        return fallback;
    QString answer;
    try {
        switch (kind) {
        case kTransMsg:
            answer = lookup(Lookup::Msg, source);
            break;
        case kTransDict:
            answer = lookup(Lookup::Dict, source);
            break;
        case kTransErr:
            // The text taken apart is defaultText when there is one, while source serves as the
            // code for a text without brackets.
            answer = translateServerError(source, fallback);
            break;
        default:
            answer = lookup(Lookup::Err, source);
            break;
        }
    } catch (...) {
        return fallback;
    }
    return answer.isEmpty() ? fallback : answer;
}

QString TranslateByKey(const QString& key, const QString& defaultText) {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    if (!activeLocked(s) || !s.loadString)
        return defaultText;
    const std::span<const TransKeyRow> rows = s.testTable.empty() ? TransKeyTable() : s.testTable;
    const QByteArray wanted = key.toUtf8();
    const int row = FindTransKeyRow(rows, std::string_view(wanted.constData(), wanted.size()));
    // Tested before the cast below, which would turn -1 into a very large row number.
    if (row < 0)
        return defaultText;
    try {
        const char* text = s.loadString(static_cast<unsigned int>(row));
        if (!text || !*text)
            return defaultText;
        return gbk::decode(QByteArrayView(text, qstrlen(text)));
    } catch (...) {
        return defaultText;
    }
}

QString TranslateTradeWords(const QString& text) {
    if (!IsTranslationActive())
        return text;
    struct Word {
        const char16_t* word;
        const char16_t* dictionaryWord;
    };
    // The order matters: "买入" must come before "买". With "Buy" as the translation of "买入", the
    // text "买入" becomes "Buy"; if the single character went first, it would become "Buy入". A lone
    // "买" is looked up under the full word "买入".
    static constexpr Word kWords[] = {
        {u"上海交易", u"上海"}, {u"大连交易", u"大连"}, {u"郑州交易", u"郑州"}, {u"金融交易", u"中金"},
        {u"投机", u"投机"},     {u"套保", u"套保"},     {u"合计", u"合计"},     {u"开仓", u"开仓"},
        {u"平仓", u"平仓"},     {u"买入", u"买入"},     {u"卖出", u"卖出"},     {u"买", u"买入"},
        {u"卖", u"卖出"},
    };
    QString result = text;
    try {
        for (const Word& w : kWords) {
            const QString word = QString::fromUtf16(w.word);
            if (!result.contains(word, Qt::CaseInsensitive))
                continue;
            // A dictionary without the word answers the Chinese word itself; putting that in
            // would turn "买入" into "买入入" and "上海交易所" into "上海所". Keep the text.
            const QString dictionaryWord = QString::fromUtf16(w.dictionaryWord);
            const QString translation = TranslateText(dictionaryWord, kTransDict);
            if (translation == dictionaryWord)
                continue;
            result.replace(word, translation, Qt::CaseInsensitive);
        }
    } catch (...) {
    }
    // After an exception this holds the words replaced up to then.
    return result;
}

QByteArray LoadTranslatedResource(const QString& name, const QString& resourceType) {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    if (!activeLocked(s) || !s.findResource)
        return {};
    const QByteArray type = gbk::encode(resourceType);
    const QByteArray resourceName = gbk::encode(name);
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    try {
        if (!s.findResource(type.constData(), resourceName.constData(), &data, &size) || !data)
            return {};
    } catch (...) {
        return {};
    }
    // Makes a copy, so the result stays valid after the library's next call or its unloading.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString TextBeforeSeparator(const QString& text, QChar separator) {
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

QString TextAfterSeparator(const QString& text, QChar separator) {
    const qsizetype at = text.indexOf(separator);
    // Split at the first separator only: "a=b=c" gives "b=c" here and "a" from
    // TextBeforeSeparator.
    return at < 0 ? QString() : text.mid(at + 1);
}

QString GetSeparatedPiece(const QString& text, QChar separator, int n) {
    // Pieces count from 1, unlike the fields of TToolKit::GetDelimitedField, which count from 0.
    if (n <= 0)
        return {};
    // "a,b" becomes "a,b," and splits into "a", "b" and "": n = 2 gives "b", while n = 3 fails 3 <
    // 3 and gives an empty text.
    const QStringList pieces = (text + separator).split(separator);
    // The appended separator makes the last element an empty tail, not a piece.
    return n < pieces.size() ? pieces[n - 1] : QString();
}

void SetTransKeyTableForTests(std::span<const TransKeyRow> rows) {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    // An empty span brings the built-in table back.
    s.testTable = rows;
}

std::span<const TransKeyRow> ActiveTransKeyTable() {
    TranslationState& s = state();
    std::lock_guard lock(s.mutex);
    return s.testTable.empty() ? TransKeyTable() : s.testTable;
}
