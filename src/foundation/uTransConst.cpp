/*
 * Keeps the Chinese captions of the forms in one constant array and finds a row by its key. A
 * caller takes the whole array from TransKeyTable, or brings rows of its own, and hands them to
 * FindTransKeyRow, which answers with a position and not with the row itself. That position is the
 * number a translation library is asked for, so the order of the rows is data just as much as
 * their text. Keys count as equal when trimmed and equalNoCase say so. Nothing here changes while
 * the program runs, so the functions need no setup and no order of calls.
 */
#include "uTransConst.h"

#include <cctype>

// The order is fixed by the index constants in the header: kClientKeyPrefix is 0 and must meet
// "SQuillmark", kUpdaterKeyPrefix is 6 and must meet "Updrift". A new prefix therefore goes at the
// end, together with a higher kTransKeyPrefixCount. One entry too many does not compile, but one
// too few does, and leaves a null pointer in the last place. The entries carry no dot, while the
// keys below have one right after the prefix. The extern declaration in the header gives this
// const array its external linkage, so the include above has to stay.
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
    // frmPreService: the bank appointment service.
    {"SQuillmark.frmPreService.Caption", "预约服务"},
    {"SQuillmark.frmPreService.btnQuery.Caption", "查询"},
    {"SQuillmark.frmPreService.btnDropPreService.Caption", "预约作废"},
    {"SQuillmark.frmPreService.btnDoPreService.Caption", "预约取款"},
    {"SQuillmark.frmPreService.btnExit.Caption", "退出"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[0].Header", "流水号"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[1].Header", "发生日期"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[2].Header", "预约类型"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[3].Header", "预约金额"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[4].Header", "预约日期"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[5].Header", "执行日期"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[6].Header", "有效日期"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[7].Header", "处理状态"},
    {"SQuillmark.frmPreService.AdvGridPreService.Columns[8].Header", "备注"},
    {"SQuillmark.frmPreService.mniDoPreService.Caption", "预约取款"},
    {"SQuillmark.frmPreService.mniDropPreService.Caption", "预约作废"},
    {"SQuillmark.frmPreService.grpBaspeakFund.Caption", "预约登记"},
    {"SQuillmark.frmPreService.cbbFundPretype.items[0]", "手工转账"},
    {"SQuillmark.frmPreService.cbbFundPretype.items[1]", "银期转账"},
    {"SQuillmark.frmPreService.cbbFundPretype.items[2]", "电子入金"},
    {"SQuillmark.frmPreService.btnBtnBaspeakFundOk.Caption", "确认"},
    {"SQuillmark.frmPreService.btnBtnBaspeakFundCancel.Caption", "置空"},
    {"SQuillmark.frmPreService.lblFundPretype.Caption", "预约类型"},
    {"SQuillmark.frmPreService.lblFundPreBank.Caption", "预约银行"},
    {"SQuillmark.frmPreService.lblBankAccount.Caption", "银行帐号"},
    {"SQuillmark.frmPreService.lblFundAccount.Caption", "资金帐号"},
    {"SQuillmark.frmPreService.lblBaspeakFundBalance.Caption", "预约金额"},
    {"SQuillmark.frmPreService.lblBaspeakFundRemark.Caption", "备注"},
    {"SQuillmark.frmPreService.lblBaspeakFundPreDate.Caption", "预约日期"},
    {"SQuillmark.frmPreService.lblBaspeakFundEndDate.Caption", "有效日期"},
    {"SQuillmark.frmPreService.lblQueryStart.Caption", "起始日期"},
    {"SQuillmark.frmPreService.lblQueryEnd.Caption", "结束日期"},
    // frmInputPreService: drawing a booked appointment.
    {"SQuillmark.frmInputPreService.Caption", "预约取款"},
    {"SQuillmark.frmInputPreService.btnOk.Caption", "确认"},
    {"SQuillmark.frmInputPreService.btnCancel.Caption", "取消"},
    {"SQuillmark.frmInputPreService.lblPreMoney.Caption", "预约金额："},
    {"SQuillmark.frmInputPreService.lblFundPassword.Caption", "资金密码："},
    {"SQuillmark.frmInputPreService.lblDrawMoney.Caption", "取款金额："},
    // frmQueryHisdata: the history queries.
    {"SQuillmark.frmQueryHisdata.Caption", "历史查询"},
    {"SQuillmark.frmQueryHisdata.tsHisBank.Caption", "历史转帐"},
    {"SQuillmark.frmQueryHisdata.btnQryBank.Caption", "查询"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[0].Header", "流水号"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[1].Header", "转帐日期"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[2].Header", "转帐类型"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[3].Header", "状态"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[4].Header", "转帐金额"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[5].Header", "银行名称"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[6].Header", "备注"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[7].Header", "币种"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBank.Columns[8].Header", "转帐时间"},
    {"SQuillmark.frmQueryHisdata.lblStart2.Caption", "起始日期"},
    {"SQuillmark.frmQueryHisdata.lblEnd2.Caption", "结束日期"},
    {"SQuillmark.frmQueryHisdata.tsHisBusin.Caption", "历史成交"},
    {"SQuillmark.frmQueryHisdata.btnQryBusin.Caption", "查询"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[0].Header", "成交编号"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[1].Header", "成交日期"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[2].Header", "成交时间"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[3].Header", "委托号"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[4].Header", "合约代码"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[5].Header", "买卖"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[6].Header", "开平"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[7].Header", "成交价格"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[8].Header", "成交数量"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[9].Header", "手续费"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisBusin.Columns[10].Header", "交易编码"},
    {"SQuillmark.frmQueryHisdata.lblStart1.Caption", "起始日期"},
    {"SQuillmark.frmQueryHisdata.lblEnd1.Caption", "结束日期"},
    {"SQuillmark.frmQueryHisdata.tsHisEntrust.Caption", "历史委托"},
    {"SQuillmark.frmQueryHisdata.btnQryEntrust.Caption", "查询"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[0].Header", "委托日期"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[1].Header", "委托时间"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[2].Header", "委托号"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[3].Header", "合约代码"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[4].Header", "买卖"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[5].Header", "开平"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[6].Header", "委托价格"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[7].Header", "委托数量"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[8].Header", "成交数量"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[9].Header", "成交均价"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[10].Header", "委托状态"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[11].Header", "冻结保证金"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[12].Header", "投机套保"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[13].Header", "确认号"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[14].Header", "强平原因"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[15].Header", "错误信息"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[16].Header", "委托属性"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[17].Header", "委托方式"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[18].Header", "组合合约"},
    {"SQuillmark.frmQueryHisdata.AdvGridQueryHisEntrust.Columns[19].Header", "交易编码"},
    {"SQuillmark.frmQueryHisdata.lblStart0.Caption", "起始日期"},
    {"SQuillmark.frmQueryHisdata.lblEnd0.Caption", "结束日期"},
    {"SQuillmark.frmQueryHisdata.mniExport.Caption", "数据导出"},
    {"SQuillmark.frmQueryHisdata.lbl5.Caption", "每次取50条，超过可使用[Page Down]翻页"},
    // frmSetProxy: the agent group and its members.
    {"SQuillmark.frmSetProxy.Caption", "设置代理客户信息"},
    {"SQuillmark.frmSetProxy.grpProxyClient.Caption", "代理客户列表"},
    {"SQuillmark.frmSetProxy.AdvGridProxyClient.Columns[0].Header", "资产帐号"},
    {"SQuillmark.frmSetProxy.AdvGridProxyClient.Columns[1].Header", "客户姓名"},
    {"SQuillmark.frmSetProxy.btnAdd.Caption", "增加"},
    {"SQuillmark.frmSetProxy.btnDelete.Caption", "删除"},
    // frmAddProxyClient: one member of the agent group.
    {"SQuillmark.frmAddProxyClient.Caption", "增加代理客户"},
    {"SQuillmark.frmAddProxyClient.btnOk.Caption", "确认"},
    {"SQuillmark.frmAddProxyClient.btnCancel.Caption", "取消"},
    {"SQuillmark.frmAddProxyClient.lblFundAccount.Caption", "资产账号："},
    {"SQuillmark.frmAddProxyClient.lblPassword.Caption", "交易密码："},
    // frmLogView: the order log viewer.
    {"SQuillmark.frmLogView.Caption", "委托日志"},
    {"SQuillmark.frmLogView.btnRefresh.Caption", "刷新"},
    {"SQuillmark.frmLogView.lblTotal.Caption", "共0页"},
    {"SQuillmark.frmLogView.lblCurrent.Caption", "当前第0页"},
    {"SQuillmark.frmLogView.lblFirstPage.Caption", "首页"},
    {"SQuillmark.frmLogView.lblPageUp.Caption", "上一页"},
    {"SQuillmark.frmLogView.lblPageDn.Caption", "下一页"},
    {"SQuillmark.frmLogView.lblLastPage.Caption", "尾页"},
    {"SQuillmark.frmLogView.btnOk.Caption", "确定"},
    // frmQueryBill: the recent bill after login.
    {"SQuillmark.frmQueryBill.Caption", "结算帐单"},
    {"SQuillmark.frmQueryBill.btnSave.Caption", "保存"},
    {"SQuillmark.frmQueryBill.btnConfirm.Caption", "确认"},
    {"SQuillmark.frmQueryBill.btnCancel.Caption", "取消"},
    // frmQueryBail: the margin list.
    {"SQuillmark.frmQueryBail.Caption", "查询合约保证金"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[0].Header", "交易所"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[1].Header", "合约代码"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[2].Header", "合约名称"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[3].Header", "每手吨数"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[4].Header", "最小价差"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[5].Header", "最小下单手数"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[6].Header", "最大下单手数"},
    {"SQuillmark.frmQueryBail.AdvGrid_CodeBail.Columns[7].Header", "保证金比例"},
    {"SQuillmark.frmQueryBail.cbbExchType.items[0]", "全部"},
    {"SQuillmark.frmQueryBail.cbbExchType.items[1]", "郑州"},
    {"SQuillmark.frmQueryBail.cbbExchType.items[2]", "大连"},
    {"SQuillmark.frmQueryBail.cbbExchType.items[3]", "上海"},
    {"SQuillmark.frmQueryBail.cbbExchType.items[4]", "中金"},
    {"SQuillmark.frmQueryBail.cbbCondition.items[0]", "合约代码"},
    {"SQuillmark.frmQueryBail.cbbCondition.items[1]", "合约名称"},
    {"SQuillmark.frmQueryBail.cbbCondition.items[2]", "每手吨数"},
    {"SQuillmark.frmQueryBail.cbbCondition.items[3]", "最小价差"},
    {"SQuillmark.frmQueryBail.cbbCondition.items[4]", "最小下单手数"},
    {"SQuillmark.frmQueryBail.cbbCondition.items[5]", "最大下单手数"},
    {"SQuillmark.frmQueryBail.cbbCondition.items[6]", "保证金比例"},
    {"SQuillmark.frmQueryBail.btnQuery.Caption", "查询"},
    {"SQuillmark.frmQueryBail.btnRefresh.Caption", "刷新"},
    {"SQuillmark.frmQueryBail.btnOk.Caption", "确定"},
    {"SQuillmark.frmQueryBail.lblExchType.Caption", "交易所"},
    {"SQuillmark.frmQueryBail.lblCondition.Caption", "查询条件"},
    // Updrift: the updater's window.
    {"Updrift.frmMain.Caption", "在线升级"},
    {"Updrift.frmMain.btn2.Caption", "取消"},
};

// Narrows the view from both ends and copies nothing, so the result points into the caller's
// characters and is valid just as long as they are. "  SQuillmark.frmCA.Caption " becomes
// "SQuillmark.frmCA.Caption"; blanks inside the text stay, and a text of blanks alone becomes an
// empty view.
std::string_view trimmed(std::string_view s) {
    // The empty test has to come first, since front() on an empty view is undefined; it is also
    // what ends the loop for a text of blanks alone. The cast is needed because isspace takes only
    // values of unsigned char or EOF, and a byte of a UTF-8 character can be negative as a plain
    // char.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    // The same test from the other end. After a text of blanks alone the view is already empty
    // here, so back() is not reached.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Compares byte by byte, which suits keys made of ASCII letters, digits, dots and brackets. In the
// default "C" locale toupper changes only a to z, so bytes of a multi-byte UTF-8 character have to
// match exactly. Blanks count as characters here: "frmCA" and "frmCA " differ, which is why
// FindTransKeyRow trims both sides before it calls.
bool equalNoCase(std::string_view a, std::string_view b) {
    // Equal lengths make b[i] valid for each i of the loop below, which is bounded by a alone. The
    // check also keeps a key from matching its own beginning: "SQuillmark.frmCA" is not
    // "SQuillmark.frmCA.Caption". It settles many rows without looking at their characters.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both sides are raised to upper case, so neither the table nor the caller has to keep to
        // one spelling: "frmlogin" and "frmLogin" both compare as "FRMLOGIN". The casts are there
        // for the same reason as in trimmed, because toupper has the same limit on its argument.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Two empty views also arrive here, as the loop has nothing to compare, and count as equal.
    return true;
}

} // namespace

// The span refers to the static array and owns nothing, so it stays valid for the whole run and
// can be passed by value. Its length comes from the array type, so an added row is seen without a
// count to adjust. A library answers by position, so a row put in the middle shifts the numbers of
// the rows after it: one inserted behind the first row moves "SQuillmark.frmLogin.Caption" from 1
// to 2, and a library built from the former order would answer with the text of a neighbour.
std::span<const TransKeyRow> TransKeyTable() {
    return kRows;
}

// Walks the rows from the front, so they need not be sorted, and the cost grows with the number of
// rows. In the table above "SQuillmark.frmWaitting.Caption" gives 0 and "
// squillmark.FRMLOGIN.caption" gives 1. The result counts from the start of the span passed in:
// for a part of the table it is the position within that part, not the library's number. Each row
// needs a key that is not null, because a string_view cannot be made from a null pointer.
int FindTransKeyRow(std::span<const TransKeyRow> rows, std::string_view key) {
    // Trimmed once before the loop, as it is the same for each row. The view still refers to the
    // caller's characters, which have to live only until the function returns. An empty or blank
    // key becomes an empty view and would match only a row with a blank key; the table above has
    // none, so the answer is -1.
    const std::string_view wanted = trimmed(key);
    // Going upwards from 0 settles the case of duplicate keys: the row with the lowest position
    // wins, and a later one with the same key is never returned. An empty span skips the loop and
    // ends at -1.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row's key is trimmed as well, so a stray blank in a table does not hide its row.
        // Only the key takes part in the comparison; many rows share the same Chinese text, such
        // as "确定" or "取消", so the text could not identify a row.
        if (equalNoCase(trimmed(rows[i].key), wanted))
            return static_cast<int>(i);
    }
    // Zero is the valid position of the first row, so a miss needs a negative value. Callers have
    // to test for it before they turn the result into an unsigned number, where -1 would become a
    // huge row number.
    return -1;
}
