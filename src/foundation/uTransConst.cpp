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
    // frmSysMsg: the system and personal message window.
    {"SQuillmark.frmSysMsg.Caption", "消息通知"},
    {"SQuillmark.frmSysMsg.tsPerson.Caption", "个人消息"},
    {"SQuillmark.frmSysMsg.tsSys.Caption", "系统通知"},
    {"SQuillmark.frmSysMsg.lblLastTimeC.Caption", "未知"},
    {"SQuillmark.frmSysMsg.lblLastIPC.Caption", "未知"},
    {"SQuillmark.frmSysMsg.lblIdentity.Caption", " 您的预留验证信息是："},
    {"SQuillmark.frmSysMsg.lblLastTime.Caption", "上次登录时间："},
    {"SQuillmark.frmSysMsg.lblLastIP.Caption", "上次登录IP地址："},
    {"SQuillmark.frmSysMsg.lblWarning.Caption", "  如果该回显的信息与您预留的不一致时，请立即停止交易，并尽快与期货经纪公司联系。"},
    {"SQuillmark.frmSysMsg.grpSys.Caption", "系统通知"},
    {"SQuillmark.frmSysMsg.btnOK.Caption", "确定"},
    // frmCommonLink: the common links.
    {"SQuillmark.frmCommonLink.Caption", "个性化链接"},
    {"SQuillmark.frmCommonLink.grpLinks.Caption", "双击打开链接"},
    {"SQuillmark.frmCommonLink.AdvGrid_Link.Columns[0].Header", "名称"},
    {"SQuillmark.frmCommonLink.AdvGrid_Link.Columns[1].Header", "地址"},
    {"SQuillmark.frmCommonLink.btnOK.Caption", "确定"},
    // frmAbout: the about box.
    {"SQuillmark.frmAbout.Caption", "关于"},
    {"SQuillmark.frmAbout.lblTitle1.Caption", "Quillmark 期货交易客户端"},
    {"SQuillmark.frmAbout.lblTitle2.Caption", "网上期货交易系统"},
    {"SQuillmark.frmAbout.lblVersionCaption.Caption", "版本："},
    {"SQuillmark.frmAbout.btn1.Caption", "确定"},
    // frmWaitting2: the start-up progress window.
    {"SQuillmark.frmWaitting2.lblWait.Caption", "正在初始化环境，请稍候..."},
    {"SQuillmark.frmWaitting2.lblProgress.Caption", "1%"},
    // frmEntrustConfig: the order-entry preferences.
    {"SQuillmark.frmEntrustConfig.Caption", "委托参数"},
    {"SQuillmark.frmEntrustConfig.tsStop.Caption", "止损/盈设置"},
    {"SQuillmark.frmEntrustConfig.tsOther.Caption", "其它设置"},
    {"SQuillmark.frmEntrustConfig.cbbProfitLoseColor.items[0]", "盈利"},
    {"SQuillmark.frmEntrustConfig.cbbProfitLoseColor.items[1]", "亏损"},
    {"SQuillmark.frmEntrustConfig.pnlDemoStatus.Caption", "ABC"},
    {"SQuillmark.frmEntrustConfig.cbbFundHold.items[0]", "分开显示"},
    {"SQuillmark.frmEntrustConfig.cbbFundHold.items[1]", "合并且持仓在上"},
    {"SQuillmark.frmEntrustConfig.cbbFundHold.items[2]", "合并且持仓在下"},
    {"SQuillmark.frmEntrustConfig.lblProfitLoseColor.Caption", "盈亏颜色："},
    {"SQuillmark.frmEntrustConfig.lblFundHold.Caption", "资金持仓："},
    {"SQuillmark.frmEntrustConfig.chkShowNameOnTask.Caption", "标题、任务栏显示姓名"},
    {"SQuillmark.frmEntrustConfig.chkWithOnlyPrice.Caption", "撤单改价手数不可修改"},
    {"SQuillmark.frmEntrustConfig.chkFastClose.Caption", "双击持仓快速平仓（有挂单先撤单）"},
    {"SQuillmark.frmEntrustConfig.tsQuotation.Caption", "开盘收盘"},
    {"SQuillmark.frmEntrustConfig.ckbUseQuoSound.Caption", "启用声音"},
    {"SQuillmark.frmEntrustConfig.lblSound7.Caption", "开盘"},
    {"SQuillmark.frmEntrustConfig.btnBrowse7.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay7.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop7.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblSound8.Caption", "收盘"},
    {"SQuillmark.frmEntrustConfig.btnBrowse8.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay8.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop8.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblOpenTime.Caption", "开盘"},
    {"SQuillmark.frmEntrustConfig.lblCloseTime.Caption", "收盘"},
    {"SQuillmark.frmEntrustConfig.lblZZ.Caption", "郑州"},
    {"SQuillmark.frmEntrustConfig.lblDL.Caption", "大连"},
    {"SQuillmark.frmEntrustConfig.lblSH.Caption", "上海"},
    {"SQuillmark.frmEntrustConfig.lblZJ.Caption", "中金"},
    {"SQuillmark.frmEntrustConfig.lblTimeNote.Caption", "时间格式为HH:MM,如09:00,15:00 "},
    {"SQuillmark.frmEntrustConfig.tsSound.Caption", "声音设置"},
    {"SQuillmark.frmEntrustConfig.chkUseSound.Caption", "下单反馈启用声音提示"},
    {"SQuillmark.frmEntrustConfig.lblSound1.Caption", "委托成功"},
    {"SQuillmark.frmEntrustConfig.btnBrowse1.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay1.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop1.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblInterval1.Caption", "连续播放间隔"},
    {"SQuillmark.frmEntrustConfig.lblSeconds1.Caption", "秒"},
    {"SQuillmark.frmEntrustConfig.lblSound2.Caption", "委托失败"},
    {"SQuillmark.frmEntrustConfig.btnBrowse2.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay2.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop2.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblInterval2.Caption", "连续播放间隔"},
    {"SQuillmark.frmEntrustConfig.lblSeconds2.Caption", "秒"},
    {"SQuillmark.frmEntrustConfig.lblSound3.Caption", "成交回报"},
    {"SQuillmark.frmEntrustConfig.btnBrowse3.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay3.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop3.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblInterval3.Caption", "连续播放间隔"},
    {"SQuillmark.frmEntrustConfig.lblSeconds3.Caption", "秒"},
    {"SQuillmark.frmEntrustConfig.lblSound4.Caption", "撤单成功"},
    {"SQuillmark.frmEntrustConfig.btnBrowse4.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay4.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop4.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblInterval4.Caption", "连续播放间隔"},
    {"SQuillmark.frmEntrustConfig.lblSeconds4.Caption", "秒"},
    {"SQuillmark.frmEntrustConfig.chkDisConnectTip.Caption", "断线时声音提示"},
    {"SQuillmark.frmEntrustConfig.lblSound5.Caption", "交易断开"},
    {"SQuillmark.frmEntrustConfig.btnBrowse5.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay5.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop5.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblInterval5.Caption", "连续播放间隔"},
    {"SQuillmark.frmEntrustConfig.lblSeconds5.Caption", "秒"},
    {"SQuillmark.frmEntrustConfig.lblSound6.Caption", "行情断开"},
    {"SQuillmark.frmEntrustConfig.btnBrowse6.Caption", "浏览"},
    {"SQuillmark.frmEntrustConfig.btnPlay6.Caption", "播放"},
    {"SQuillmark.frmEntrustConfig.btnStop6.Caption", "停止"},
    {"SQuillmark.frmEntrustConfig.lblInterval6.Caption", "连续播放间隔"},
    {"SQuillmark.frmEntrustConfig.lblSeconds6.Caption", "秒"},
    {"SQuillmark.frmEntrustConfig.tsOrder.Caption", "下单顺序"},
    {"SQuillmark.frmEntrustConfig.btnUp.Caption", "上移"},
    {"SQuillmark.frmEntrustConfig.btnDown.Caption", "下移"},
    {"SQuillmark.frmEntrustConfig.btnReset.Caption", "还原默认顺序"},
    {"SQuillmark.frmEntrustConfig.rgEntrustStyle.Caption", "委托界面风格"},
    {"SQuillmark.frmEntrustConfig.rgEntrustStyle.items[0]", "横向排列"},
    {"SQuillmark.frmEntrustConfig.rgEntrustStyle.items[1]", "纵向排列"},
    {"SQuillmark.frmEntrustConfig.lblStyleNote.Caption", "注：横向排列风格仅适用于普通委托"},
    {"SQuillmark.frmEntrustConfig.tsNormal.Caption", "常规"},
    {"SQuillmark.frmEntrustConfig.chkQiuckCode.Caption", "使用快捷合约"},
    {"SQuillmark.frmEntrustConfig.chkQiuckCodeType.Caption", "使用快捷品种"},
    {"SQuillmark.frmEntrustConfig.chkDoubleClickWithdrw.Caption", "双击委托撤单提示"},
    {"SQuillmark.frmEntrustConfig.chkNotClearlastOrderData.Caption", "下单不清空上次委托数据"},
    {"SQuillmark.frmEntrustConfig.chkConfirmEntrust.Caption", "下单前再次确认"},
    {"SQuillmark.frmEntrustConfig.chkConfirmEntrust.Hint", "在点击下单按钮后弹出确认对话框"},
    {"SQuillmark.frmEntrustConfig.chkUpDownTab.Caption", "上下键=Tab键"},
    {"SQuillmark.frmEntrustConfig.chkLeftRightTab.Caption", "左右键=Tab键"},
    {"SQuillmark.frmEntrustConfig.chkAutoLock.Caption", "系统在            分钟内无操作自动锁屏"},
    {"SQuillmark.frmEntrustConfig.chkDropOpenNeedConfirm.Caption", "反向开仓指令发送前需要确认"},
    {"SQuillmark.frmEntrustConfig.chkShMOrderToHLPrice.Caption", "上海市价输0以合约涨跌停价格申报"},
    {"SQuillmark.frmEntrustConfig.chkQuickDropOpenNeedConfirm.Caption", "市价反手指令发送需要确认"},
    {"SQuillmark.frmEntrustConfig.chkOpenDropTodayAndHis.Caption", "启用 [平今+平仓] 功能"},
    {"SQuillmark.frmEntrustConfig.chkAutoShowQuery.Caption", "下单自动跳转到委托挂单页面"},
    {"SQuillmark.frmEntrustConfig.chkMiniToTray.Caption", "最小化为托盘图标"},
    {"SQuillmark.frmEntrustConfig.chkQuickDropNeedConfirm.Caption", "快捷平仓需要确认"},
    {"SQuillmark.frmEntrustConfig.chkShowErrorMsg.Caption", "弹窗提示错误信息  "},
    {"SQuillmark.frmEntrustConfig.chkUsePreEntrust.Caption", "启用预埋委托"},
    {"SQuillmark.frmEntrustConfig.chkSHFirstCloseToday.Caption", "上海持仓优先平今仓"},
    {"SQuillmark.frmEntrustConfig.chkAutoFillClosing.Caption", "开仓成交后自动填写平仓单"},
    {"SQuillmark.frmEntrustConfig.chkMarketOrder.Caption", "打开市价下单按钮"},
    {"SQuillmark.frmEntrustConfig.chkSimpleEntrustPanel.Caption", "简化委托面板"},
    {"SQuillmark.frmEntrustConfig.lblDropOpenType.Caption", "市价反手和反向开仓委托方式："},
    {"SQuillmark.frmEntrustConfig.cbbDropOpenType.items[0]", "1 开仓依赖平仓回报(先发送平仓指令,平仓全部成交后再发送开仓指令)"},
    {"SQuillmark.frmEntrustConfig.cbbDropOpenType.items[1]", "2 开仓不依赖平仓回报(平仓指令和开仓指令同时发出)"},
    {"SQuillmark.frmEntrustConfig.lblWithdrawType.Caption", "全部撤单选项："},
    {"SQuillmark.frmEntrustConfig.cbbWithdrawType.items[0]", "撤委托界面所有委托"},
    {"SQuillmark.frmEntrustConfig.cbbWithdrawType.items[1]", "撤委托界面最近可撤委托"},
    {"SQuillmark.frmEntrustConfig.cbbWithdrawType.items[2]", "撤委托界面选择的委托"},
    {"SQuillmark.frmEntrustConfig.cbbWithdrawType.items[3]", "撤所有可撤委托"},
    {"SQuillmark.frmEntrustConfig.btnOk.Caption", "确定"},
    {"SQuillmark.frmEntrustConfig.btnCancel.Caption", "取消"},
    // frmSelfPriceSelect: the watch-list editor.
    {"SQuillmark.frmSelfPriceSelect.Caption", "自选行情设置"},
    {"SQuillmark.frmSelfPriceSelect.cbbExch.items[0]", "郑州交易所"},
    {"SQuillmark.frmSelfPriceSelect.cbbExch.items[1]", "大连交易所"},
    {"SQuillmark.frmSelfPriceSelect.cbbExch.items[2]", "上海交易所"},
    {"SQuillmark.frmSelfPriceSelect.cbbExch.items[3]", "中金交易所"},
    {"SQuillmark.frmSelfPriceSelect.btnToRight.Caption", "右移->"},
    {"SQuillmark.frmSelfPriceSelect.btnAllToRight.Caption", "全部右移->"},
    {"SQuillmark.frmSelfPriceSelect.btnToLeft.Caption", "<-左移"},
    {"SQuillmark.frmSelfPriceSelect.btnAllToLeft.Caption", "<-全部左移"},
    {"SQuillmark.frmSelfPriceSelect.btnUPMove.Caption", "上移"},
    {"SQuillmark.frmSelfPriceSelect.btnDownMove.Caption", "下移"},
    {"SQuillmark.frmSelfPriceSelect.btnOK.Caption", "确定"},
    {"SQuillmark.frmSelfPriceSelect.btnCancel.Caption", "取消"},
    {"SQuillmark.frmSelfPriceSelect.lblExch.Caption", "交易所："},
    {"SQuillmark.frmSelfPriceSelect.lblAll.Caption", "可选行情合约代码"},
    {"SQuillmark.frmSelfPriceSelect.lblSelect.Caption", "已选行情合约代码"},
    // frmPriceLink: the quote-linked order defaults.
    {"SQuillmark.frmPriceLink.Caption", "行情关联下单"},
    {"SQuillmark.frmPriceLink.chkUsePriceLinkEntrust.Caption", "启用行情关联（点击行情列表中买价、买量、卖价、卖量传递到委托界面）"},
    {"SQuillmark.frmPriceLink.grpDefaultAmount.Caption", "默认手数及超价设置"},
    {"SQuillmark.frmPriceLink.AdvGrid_DefaultAmount.Columns[0].Header", "合约代码"},
    {"SQuillmark.frmPriceLink.AdvGrid_DefaultAmount.Columns[1].Header", "买入默认手数"},
    {"SQuillmark.frmPriceLink.AdvGrid_DefaultAmount.Columns[2].Header", "卖出默认手数"},
    {"SQuillmark.frmPriceLink.AdvGrid_DefaultAmount.Columns[3].Header", "超买超卖价"},
    {"SQuillmark.frmPriceLink.AdvGrid_DefaultAmount.Columns[4].Header", "超买超卖点数"},
    {"SQuillmark.frmPriceLink.AdvGrid_DefaultAmount.Columns[5].Header", "最小价差"},
    {"SQuillmark.frmPriceLink.btnNew.Caption", "增加"},
    {"SQuillmark.frmPriceLink.btnModify.Caption", "修改"},
    {"SQuillmark.frmPriceLink.btnDelete.Caption", "删除"},
    {"SQuillmark.frmPriceLink.btnOK.Caption", "确定"},
    {"SQuillmark.frmPriceLink.btnCancel.Caption", "取消"},
    // frmSetPriceLinkConfig: one contract's quote-linked defaults.
    {"SQuillmark.frmSetPriceLinkConfig.Caption", "信息设置"},
    {"SQuillmark.frmSetPriceLinkConfig.btnOK.Caption", "确定"},
    {"SQuillmark.frmSetPriceLinkConfig.btnCancel.Caption", "取消"},
    {"SQuillmark.frmSetPriceLinkConfig.lblCodeName.Caption", "合约代码："},
    {"SQuillmark.frmSetPriceLinkConfig.lblBuyAmount.Caption", "买默认手数："},
    {"SQuillmark.frmSetPriceLinkConfig.lblSellAmount.Caption", "卖默认手数："},
    {"SQuillmark.frmSetPriceLinkConfig.lblPricePoint.Caption", "超买超卖价差点数："},
    {"SQuillmark.frmSetPriceLinkConfig.lblPoint.Caption", "点"},
    {"SQuillmark.frmSetPriceLinkConfig.lblPriceStepCaption.Caption", "最小价差："},
    {"SQuillmark.frmSetPriceLinkConfig.lblPrice.Caption", "实际设置价差："},
    {"SQuillmark.frmSetPriceLinkConfig.lblNote.Caption", "注：实际设置价差 = 超买超卖价差点数 * 最小价差                     如果自动计算有误或者最小价差获取失败不能自动计算的        情况下请手工修正实际设置价差。"},
    // frmSetMenuHotKey: the menu shortcut editor.
    {"SQuillmark.frmSetMenuHotKey.Caption", "菜单快捷键设置"},
    {"SQuillmark.frmSetMenuHotKey.grpMain.Caption", "菜单主项"},
    {"SQuillmark.frmSetMenuHotKey.grpSub.Caption", "菜单子项"},
    {"SQuillmark.frmSetMenuHotKey.AdvGridShortCut.Columns[0].Header", "菜单名称"},
    {"SQuillmark.frmSetMenuHotKey.AdvGridShortCut.Columns[1].Header", "快捷键"},
    {"SQuillmark.frmSetMenuHotKey.AdvGridShortCut.Columns[2].Header", "索引号"},
    {"SQuillmark.frmSetMenuHotKey.lblMenuName.Caption", "菜单名称："},
    {"SQuillmark.frmSetMenuHotKey.lblShortCut.Caption", "快捷键："},
    {"SQuillmark.frmSetMenuHotKey.btnModify.Caption", "更新"},
    {"SQuillmark.frmSetMenuHotKey.btnExit.Caption", "退出"},
    {"SQuillmark.frmSetMenuHotKey.lblNote.Caption", "注：1、点击菜单子项即可在右        侧进行快捷键编辑。       2、目前快捷键仅支持数字        和字母加辅助功能键。     3、辅助功能键支持Ctrl、        Shift和Alt。             4、只能使用组合键，不支        持单键操作。             5、不支持小键盘按键。"},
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
