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
    // frmLogin: login dialog.
    {"SQuillmark.frmLogin.Caption", "客户登录"},
    {"SQuillmark.frmLogin.lblCaption.Caption", "Corvane期货网上交易"},
    {"SQuillmark.frmLogin.imgClose.Caption", "×"},
    {"SQuillmark.frmLogin.lblUserName.Caption", "交易帐号："},
    {"SQuillmark.frmLogin.lblUserPass.Caption", "交易密码："},
    {"SQuillmark.frmLogin.lblPicPass.Caption", "验证码："},
    {"SQuillmark.frmLogin.lblRefresh.Caption", "重新获得验证码"},
    {"SQuillmark.frmLogin.chkSaveName.Caption", "记住帐号"},
    {"SQuillmark.frmLogin.btnKeyboard.Caption", "软键盘"},
    {"SQuillmark.frmLogin.btnLogin.Caption", "登录"},
    {"SQuillmark.frmLogin.btn2.Caption", "退出"},
    {"SQuillmark.frmLogin.btnTestSpeed.Caption", "站点测试"},
    {"SQuillmark.frmLogin.btnCommConfig.Caption", "通讯配置"},
    {"SQuillmark.frmLogin.mniAlterLoginType.Caption", "切换登录方式"},
    // frmCommConfig: communication settings.
    {"SQuillmark.frmCommConfig.Caption", "通讯配置"},
    {"SQuillmark.frmCommConfig.grpServer.Caption", "站点设置"},
    {"SQuillmark.frmCommConfig.AdvGrid_ServerList.Columns[0].Header", "序号"},
    {"SQuillmark.frmCommConfig.AdvGrid_ServerList.Columns[1].Header", "服务器名称"},
    {"SQuillmark.frmCommConfig.AdvGrid_ServerList.Columns[2].Header", "地址"},
    {"SQuillmark.frmCommConfig.AdvGrid_ServerList.Columns[3].Header", "端口"},
    {"SQuillmark.frmCommConfig.chkAutoFast.Caption", "登录时自动选择最快站点"},
    {"SQuillmark.frmCommConfig.btnNew.Caption", "增加站点"},
    {"SQuillmark.frmCommConfig.btnModify.Caption", "修改站点"},
    {"SQuillmark.frmCommConfig.btnDelete.Caption", "删除站点"},
    {"SQuillmark.frmCommConfig.grpProxy.Caption", "代理设置"},
    {"SQuillmark.frmCommConfig.chkUseProxy.Caption", "使用"},
    {"SQuillmark.frmCommConfig.lblProxyType.Caption", "类型："},
    {"SQuillmark.frmCommConfig.cbbServer.items[0]", "socks4"},
    {"SQuillmark.frmCommConfig.cbbServer.items[1]", "socks5"},
    {"SQuillmark.frmCommConfig.cbbServer.items[2]", "http"},
    {"SQuillmark.frmCommConfig.lblServerIP.Caption", "地址："},
    {"SQuillmark.frmCommConfig.lblServerPort.Caption", "端口："},
    {"SQuillmark.frmCommConfig.chkCheckUser.Caption", "用户验证"},
    {"SQuillmark.frmCommConfig.lblUserName.Caption", "用户名："},
    {"SQuillmark.frmCommConfig.lblPassword.Caption", "密码："},
    {"SQuillmark.frmCommConfig.btnOk.Caption", "确定"},
    {"SQuillmark.frmCommConfig.btnCancel.Caption", "取消"},
    // frmSetConfig: site editor.
    {"SQuillmark.frmSetConfig.Caption", "新建服务器地址"},
    {"SQuillmark.frmSetConfig.lblName.Caption", "名称："},
    {"SQuillmark.frmSetConfig.lblAddress.Caption", "地址："},
    {"SQuillmark.frmSetConfig.lblPort.Caption", "端口："},
    {"SQuillmark.frmSetConfig.btnOk.Caption", "确定"},
    {"SQuillmark.frmSetConfig.btnCancel.Caption", "取消"},
    // frmTestSpeed: site speed test.
    {"SQuillmark.frmTestSpeed.Caption", "站点连通性测试"},
    {"SQuillmark.frmTestSpeed.AdvGridServerList.Columns[0].Header", "序号"},
    {"SQuillmark.frmTestSpeed.AdvGridServerList.Columns[1].Header", "服务器"},
    {"SQuillmark.frmTestSpeed.AdvGridServerList.Columns[2].Header", "状态"},
    {"SQuillmark.frmTestSpeed.AdvGridServerList.Columns[3].Header", "速度"},
    {"SQuillmark.frmTestSpeed.btnTest.Caption", "重新测试"},
    {"SQuillmark.frmTestSpeed.btnOK.Caption", "确定"},
    {"SQuillmark.frmTestSpeed.btnCancel.Caption", "取消"},
    // frmKeyBoard: soft keyboard (the shuffled digit and letter keys keep their own faces).
    {"SQuillmark.frmKeyBoard.Caption", "软键盘"},
    {"SQuillmark.frmKeyBoard.btnBackspace.Caption", "Backspace回格"},
    {"SQuillmark.frmKeyBoard.btnCapsLock.Caption", "Caps Lock 大写"},
    {"SQuillmark.frmKeyBoard.btnEnter.Caption", "Enter 回车"},
    {"SQuillmark.frmKeyBoard.btnCancel.Caption", "Cancel 取消"},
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
    // frmModiPrice: cancel-and-reprice.
    {"SQuillmark.frmModiPrice.Caption", "撤单改价"},
    {"SQuillmark.frmModiPrice.lblEntrustNo.Caption", "委托号："},
    {"SQuillmark.frmModiPrice.lblFutuAccount.Caption", "交易编码："},
    {"SQuillmark.frmModiPrice.lblEntrustCode.Caption", "合约代码："},
    {"SQuillmark.frmModiPrice.lblEntrustPrice.Caption", "改单委托价格："},
    {"SQuillmark.frmModiPrice.lblEntrustKP.Caption", "开平："},
    {"SQuillmark.frmModiPrice.lblEntrustAmount.Caption", "改单委托数量："},
    {"SQuillmark.frmModiPrice.lblEntrustBS.Caption", "买卖："},
    {"SQuillmark.frmModiPrice.chkHedge.Caption", "套保"},
    {"SQuillmark.frmModiPrice.btnOK.Caption", "确定"},
    {"SQuillmark.frmModiPrice.btnCancel.Caption", "取消"},
    // frmHoldDone: reverse-open, market-reverse and quick-close confirmation.
    {"SQuillmark.frmHoldDone.Caption", "反向开仓"},
    {"SQuillmark.frmHoldDone.lblEntrustCode.Caption", "合约代码："},
    {"SQuillmark.frmHoldDone.lblFutuAccount.Caption", "交易编码："},
    {"SQuillmark.frmHoldDone.lblEntrustBS.Caption", "买卖："},
    {"SQuillmark.frmHoldDone.lblEntrustKP.Caption", "开平："},
    {"SQuillmark.frmHoldDone.lblEntrustPrice.Caption", "委托价格："},
    {"SQuillmark.frmHoldDone.lblEntrustAmount.Caption", "委托数量："},
    {"SQuillmark.frmHoldDone.chkHedge.Caption", "套保"},
    {"SQuillmark.frmHoldDone.btnOK.Caption", "确定"},
    {"SQuillmark.frmHoldDone.btnCancel.Caption", "取消"},
    // frmLockHold: position lock.
    {"SQuillmark.frmLockHold.Caption", "锁仓"},
    {"SQuillmark.frmLockHold.grpHold.Caption", "持仓信息(双击买持或卖持列将自动填写锁仓信息)"},
    {"SQuillmark.frmLockHold.AdvGrid_LockHold.Columns[0].Header", "合约代码"},
    {"SQuillmark.frmLockHold.AdvGrid_LockHold.Columns[1].Header", "买持(未平手数)"},
    {"SQuillmark.frmLockHold.AdvGrid_LockHold.Columns[2].Header", "卖持(未平手数)"},
    {"SQuillmark.frmLockHold.AdvGrid_LockHold.Columns[3].Header", "投机套保"},
    {"SQuillmark.frmLockHold.AdvGrid_LockHold.Columns[4].Header", "今买开"},
    {"SQuillmark.frmLockHold.AdvGrid_LockHold.Columns[5].Header", "今卖开"},
    {"SQuillmark.frmLockHold.chkFilterHedge.Caption", "区分投机套保"},
    {"SQuillmark.frmLockHold.btnRefresh.Caption", "刷新持仓"},
    {"SQuillmark.frmLockHold.lblEntrustCode.Caption", "合约代码："},
    {"SQuillmark.frmLockHold.lblFutuAccount.Caption", "交易编码："},
    {"SQuillmark.frmLockHold.lblEntrustBS.Caption", "买卖："},
    {"SQuillmark.frmLockHold.lblEntrustKP.Caption", "开平："},
    {"SQuillmark.frmLockHold.lblEntrustPrice.Caption", "委托价格："},
    {"SQuillmark.frmLockHold.lblEntrustAmount.Caption", "委托数量："},
    {"SQuillmark.frmLockHold.chkHedge.Caption", "套保"},
    {"SQuillmark.frmLockHold.btnOK.Caption", "下单"},
    {"SQuillmark.frmLockHold.btnCancel.Caption", "退出"},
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
