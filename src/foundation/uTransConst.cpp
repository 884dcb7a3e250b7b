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
    // frmChangePass: the password change.
    {"SQuillmark.frmChangePass.Caption", "修改密码"},
    {"SQuillmark.frmChangePass.lblKind.Caption", "密码类型："},
    {"SQuillmark.frmChangePass.rbTrade.Caption", "交易密码"},
    {"SQuillmark.frmChangePass.rbFund.Caption", "资金密码"},
    {"SQuillmark.frmChangePass.lblOld.Caption", "原密码："},
    {"SQuillmark.frmChangePass.lblNew.Caption", "新密码："},
    {"SQuillmark.frmChangePass.lblStrength.Caption", "密码强度："},
    {"SQuillmark.frmChangePass.txtLColor.Caption", "低"},
    {"SQuillmark.frmChangePass.txtMColor.Caption", "中"},
    {"SQuillmark.frmChangePass.txtHColor.Caption", "高"},
    {"SQuillmark.frmChangePass.lblConfirm.Caption", "确认密码："},
    {"SQuillmark.frmChangePass.btnOK.Caption", "确定"},
    {"SQuillmark.frmChangePass.btnCancel.Caption", "取消"},
    // frmSetIdentityInfo: the reserved verification phrase.
    {"SQuillmark.frmSetIdentityInfo.Caption", "设置预留验证信息"},
    {"SQuillmark.frmSetIdentityInfo.lblOldIdentityInfo.Caption", "原预留验证信息："},
    {"SQuillmark.frmSetIdentityInfo.lblNewIdentityInfo.Caption", "新预留验证信息："},
    {"SQuillmark.frmSetIdentityInfo.lblLeft.Caption", "可编辑信息剩余长度："},
    {"SQuillmark.frmSetIdentityInfo.lblLeftLength.Caption", "50"},
    {"SQuillmark.frmSetIdentityInfo.lblNote.Caption", "注：预留验证信息设置长度请控制在25个汉字以内。"},
    {"SQuillmark.frmSetIdentityInfo.btnOK.Caption", "确定"},
    {"SQuillmark.frmSetIdentityInfo.btnCancel.Caption", "取消"},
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
