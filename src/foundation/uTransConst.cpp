#include "uTransConst.h"

#include <cctype>

const char* const kTransKeyPrefixes[kTransKeyPrefixCount] = {
    "SQuillmark", "VQuillmark", "pl_genorder", "pl_unifiedauth", "pl_agentorder",
    "Replacer",   "Updrift",    "Printer",     "pl_fastkeys",
};

namespace {

// Rows are grouped by prefix and, within a prefix, by form. A form added later adds its rows
// here; the key check of the form tests (MissingTranslationKeys) names the rows it lacks.
constexpr TransKeyRow kRows[] = {
    // SQuillmark: the client's forms.
    {"SQuillmark.frmWaitting.Caption", "请稍候"},
    // frmCA: the certificate check.
    {"SQuillmark.frmCA.Caption", "CA"},
    {"SQuillmark.frmCA.lblCAType.Caption", "请选择证书类型："},
    {"SQuillmark.frmCA.lblPass.Caption", "请输入认证密码："},
    {"SQuillmark.frmCA.btnOK.Caption", "确定"},
    {"SQuillmark.frmCA.btnCancel.Caption", "取消"},
    // frmLock: the screen lock.
    {"SQuillmark.frmLock.Caption", "系统锁定"},
    {"SQuillmark.frmLock.lblLocked.Caption", "系统已锁定，为了您的交易安全"},
    {"SQuillmark.frmLock.lblRetype.Caption", "请重新输入交易密码解除锁定"},
    {"SQuillmark.frmLock.btnOk.Caption", "确定"},
    {"SQuillmark.frmLock.btnCancel.Caption", "取消"},
    // Updrift: the updater's window.
    {"Updrift.frmMain.Caption", "在线升级"},
    {"Updrift.frmMain.btn2.Caption", "取消"},
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::span<const TransKeyRow> TransKeyTable() {
    return kRows;
}

int FindTransKeyRow(std::span<const TransKeyRow> rows, std::string_view key) {
    const std::string_view wanted = trimmed(key);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (equalNoCase(trimmed(rows[i].key), wanted))
            return static_cast<int>(i);
    }
    return -1;
}
