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
    // pnlEntrust: the order-entry panel of the main window (the compact order window's copy is
    // pnlMiniEntrust).
    {"SQuillmark.pnlEntrust.lblEntrustCode.Caption", "合约"},
    {"SQuillmark.pnlEntrust.lblFutuAccount.Caption", "编码"},
    {"SQuillmark.pnlEntrust.lblEntrustBS.Caption", "买卖"},
    {"SQuillmark.pnlEntrust.cbbEntrustBS.items[0]", "1 买入"},
    {"SQuillmark.pnlEntrust.cbbEntrustBS.items[1]", "2 卖出"},
    {"SQuillmark.pnlEntrust.lblEntrustKP.Caption", "开平"},
    {"SQuillmark.pnlEntrust.cbbEntrustKP.items[0]", "1 开仓"},
    {"SQuillmark.pnlEntrust.cbbEntrustKP.items[1]", "2 平仓"},
    {"SQuillmark.pnlEntrust.lblEntrustPrice.Caption", "固定价"},
    {"SQuillmark.pnlEntrust.lblEntrustAmount.Caption", "数量"},
    {"SQuillmark.pnlEntrust.lblHedge.Caption", "套保"},
    {"SQuillmark.pnlEntrust.btnEntrust.Caption", "下单"},
    {"SQuillmark.pnlEntrust.btnPreEntrust.Caption", "预埋"},
    {"SQuillmark.pnlEntrust.btnMarketOrder.Caption", "市价下单"},
    {"SQuillmark.pnlEntrust.lblBuyPrice.Caption", "买价"},
    {"SQuillmark.pnlEntrust.lblSellPrice.Caption", "卖价"},
    {"SQuillmark.pnlEntrust.lblEnableMoney.Caption", "可用金"},
    {"SQuillmark.pnlEntrust.lblHoldInfo.Caption", "买持/卖持"},
    {"SQuillmark.pnlEntrust.lblEnableAmount.Caption", "实际可下单量"},
    {"SQuillmark.pnlEntrust.lblMaxEnableAmount.Caption", "最大可下单量"},
    {"SQuillmark.pnlEntrust.lblDownLimit.Caption", "跌停价"},
    {"SQuillmark.pnlEntrust.lblUpLimit.Caption", "涨停价"},
    // pnlMiniEntrust: the same panel in the compact order window.
    {"SQuillmark.pnlMiniEntrust.lblEntrustCode.Caption", "合约"},
    {"SQuillmark.pnlMiniEntrust.lblFutuAccount.Caption", "编码"},
    {"SQuillmark.pnlMiniEntrust.lblEntrustBS.Caption", "买卖"},
    {"SQuillmark.pnlMiniEntrust.cbbEntrustBS.items[0]", "1 买入"},
    {"SQuillmark.pnlMiniEntrust.cbbEntrustBS.items[1]", "2 卖出"},
    {"SQuillmark.pnlMiniEntrust.lblEntrustKP.Caption", "开平"},
    {"SQuillmark.pnlMiniEntrust.cbbEntrustKP.items[0]", "1 开仓"},
    {"SQuillmark.pnlMiniEntrust.cbbEntrustKP.items[1]", "2 平仓"},
    {"SQuillmark.pnlMiniEntrust.lblEntrustPrice.Caption", "固定价"},
    {"SQuillmark.pnlMiniEntrust.lblEntrustAmount.Caption", "数量"},
    {"SQuillmark.pnlMiniEntrust.lblHedge.Caption", "套保"},
    {"SQuillmark.pnlMiniEntrust.btnEntrust.Caption", "下单"},
    {"SQuillmark.pnlMiniEntrust.btnPreEntrust.Caption", "预埋"},
    {"SQuillmark.pnlMiniEntrust.btnMarketOrder.Caption", "市价下单"},
    {"SQuillmark.pnlMiniEntrust.lblBuyPrice.Caption", "买价"},
    {"SQuillmark.pnlMiniEntrust.lblSellPrice.Caption", "卖价"},
    {"SQuillmark.pnlMiniEntrust.lblEnableMoney.Caption", "可用金"},
    {"SQuillmark.pnlMiniEntrust.lblHoldInfo.Caption", "买持/卖持"},
    {"SQuillmark.pnlMiniEntrust.lblEnableAmount.Caption", "实际可下单量"},
    {"SQuillmark.pnlMiniEntrust.lblMaxEnableAmount.Caption", "最大可下单量"},
    {"SQuillmark.pnlMiniEntrust.lblDownLimit.Caption", "跌停价"},
    {"SQuillmark.pnlMiniEntrust.lblUpLimit.Caption", "涨停价"},
    // frmSetQuickCode: the quick-code editor (its caption and content header name the kind).
    {"SQuillmark.frmSetQuickCode.Caption", "快捷合约"},
    {"SQuillmark.frmSetQuickCode.AdvGridQuick.Columns[0].Header", "序号"},
    {"SQuillmark.frmSetQuickCode.AdvGridQuick.Columns[1].Header", "快捷键"},
    {"SQuillmark.frmSetQuickCode.AdvGridQuick.Columns[2].Header", "合约"},
    {"SQuillmark.frmSetQuickCode.gbSet.Caption", "设置"},
    {"SQuillmark.frmSetQuickCode.btnAdd.Caption", "增加"},
    {"SQuillmark.frmSetQuickCode.btnDel.Caption", "删除"},
    {"SQuillmark.frmSetQuickCode.btnMody.Caption", "修改"},
    {"SQuillmark.frmSetQuickCode.lblHint.Caption", "支持数字0~9,字母A-Z(不区分大小写)为快捷键"},
    // frmSetHotkey: one quick code.
    {"SQuillmark.frmSetHotkey.Caption", "设置"},
    {"SQuillmark.frmSetHotkey.lblKey.Caption", "快捷键:"},
    {"SQuillmark.frmSetHotkey.lblContent.Caption", "合约:"},
    {"SQuillmark.frmSetHotkey.btnOK.Caption", "确定"},
    {"SQuillmark.frmSetHotkey.btnCancel.Caption", "取消"},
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
