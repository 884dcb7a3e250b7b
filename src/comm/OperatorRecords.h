#pragma once
// The logged-in user's records: the operator record (who is logged in, with which rights,
// over which servers, with which preferences), the login record (what the login dialog
// typed), one trading code per exchange, and the push server's address. The login record
// and the trading code cross into plug-ins byte for byte, so they are defined once, in the
// public plug-in interface; read their text members with gbk::fromField.

#include "QuillmarkAccountRecords.h"
#include "platform/Gbk.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <iterator>

// The operator record. Members keep the order of the record that the module plug-ins
// receive whole, the reserved ones included, so that the plug-in interface can map them
// one to one. Its 56 text members are references to shared runtime texts in that record
// and cannot keep their 4-byte width here: for the client's own use they are QString
// members, and how they cross into a plug-in (an offset into a text pool) is defined once
// by the public plug-in interface (TPluginOperator), not here. Booleans, bytes, words and
// integers keep their widths.
struct TROperator {
    QString BranchNo;
    QString FundAccount;
    QString ClientName;
    bool UseCA = false; // right "M"
    QString Reserved13;
    QString CAPassword;
    QString ClientIP;
    QString MacAddress;
    QString TradeServerIP;
    std::uint16_t TradeServerPort = 0;
    QString Reserved35;
    QString Reserved39;
    QString InfoServerIP;
    std::uint16_t InfoServerPort = 0;
    QString Reserved49;
    QString Reserved53;
    QString TradeSafeLevel;
    QString TradeCommPwd;
    QString TradeCertFile;
    QString TradeCertPwd;
    QString InfoSafeLevel;
    QString InfoCommPwd;
    QString InfoCertFile;
    QString InfoCertPwd;
    bool Reserved89 = false;
    QString PushLoginName;
    bool Reserved94 = false; // set when the main window is made
    QString Caption;
    QString NoticeText;
    QString IdentityInfo;
    QString MoveHint;
    bool CfmmcAutoLogin = false;
    QString Reserved112;
    QString Reserved116;
    QString Reserved120;
    QString Reserved124;
    bool Reserved128 = false;
    QString Reserved129;
    bool DopOpenNeedConfirm = false;
    bool QuickDropOpenNeedConfirm = false;
    std::uint8_t WithDrawAllType = 0;
    std::uint32_t Reserved136 = 0;
    bool OpenDropTodayAndHis = false;
    bool AutoJumpToQuery = false;
    std::int32_t DropOpenType = 0;
    bool MiniToTray = false;
    bool ShowNameOnTask = false;
    bool UsePreEntrust = false;
    bool QuickDropNeedConfirm = false;
    bool ShowErrorMsg = false;
    bool UseQuickCode = false;
    bool UseQuickMode = false;
    bool DonotClearLastEntrustData = false;
    bool DlClickWithDrawShowMessageBox = false;
    bool UsePriceLink = false;
    bool ConfirmEntrust = false;
    QString FetchBalance;
    QString LowerLimitOut;
    bool EntrustRowStyle = false;
    bool UseSoundHint = false;
    std::int32_t SoundTimes = 0;
    bool UPDOWNTAB = false;
    bool LEFTRIGHTTAB = false;
    bool UseAutoLock = false;
    std::int32_t AutoLockTime = 0; // seconds
    bool Reserved178 = false;
    bool ShfeMOrderToHLPrice = false;
    QString Reserved180;
    QString Reserved184;
    QString CfmmcCompanyId;
    QString CfmmcKeyId;
    QString CfmmcToken;
    QString Reserved200;
    QString Reserved204;
    QString Reserved208;
    QString Reserved212;
    bool RightQuote = false;        // right "8"
    bool RightBankTransfer = false; // right "7"
    QString TabConfirmFlag;         // "1": the bill must be confirmed before opening
    std::int32_t MonthBillQueryType = 0;
    QString LastDate;
    QString InitDate; // the trading date
    QString LastLoginIP;
    QString Reserved238;
    QString Reserved242;
    QString LastLoginDate;
    QString LastLoginTime;
    QString ServerVersionInfo;
    QString UpdateMode; // "0" inform, "1" ask, "2" force
    bool ShowPreService = false;
    bool ShowQueryHisData = false;
    bool RightAgentTrade = false;  // right "1"
    bool RightCommEntrust = false; // right "5"
    bool ShowDropOpen = false;
    bool UseUnifiedAuth = false;
    bool RiskRatioInverted = false;
    bool OnTop = false;
    QString ComponentVersions;
    bool SHFirstCloseToday = false;
    bool AutoFillClosing = false;
    QString RiskTextS;
    QString RiskTextT;
    QString RiskInfo;
    bool MarketOrder = false;
    bool BillConfirmWaived = false; // right "-"
    bool SimpleEntrustPanel = false;
    std::int32_t FundHold = 0;
    bool RightUnifiedAuth = false;     // right "R"
    bool RightBatchOrder = false;      // right "6"
    bool RightCondition = false;       // right "3"
    bool RightConditionServer = false; // right "4"
    bool ShowSetProxy = false;
    bool WithdrawOnlyPrice = false;
    bool DbFastClose = false;
};

// The 56 text members in record order, for code that must visit every one of them: the
// plug-in interface maps them into its record, the session hands out unshared copies.
inline constexpr QString TROperator::*kOperatorTextMembers[] = {
    &TROperator::BranchNo,       &TROperator::FundAccount,       &TROperator::ClientName,
    &TROperator::Reserved13,     &TROperator::CAPassword,        &TROperator::ClientIP,
    &TROperator::MacAddress,     &TROperator::TradeServerIP,     &TROperator::Reserved35,
    &TROperator::Reserved39,     &TROperator::InfoServerIP,      &TROperator::Reserved49,
    &TROperator::Reserved53,     &TROperator::TradeSafeLevel,    &TROperator::TradeCommPwd,
    &TROperator::TradeCertFile,  &TROperator::TradeCertPwd,      &TROperator::InfoSafeLevel,
    &TROperator::InfoCommPwd,    &TROperator::InfoCertFile,      &TROperator::InfoCertPwd,
    &TROperator::PushLoginName,  &TROperator::Caption,           &TROperator::NoticeText,
    &TROperator::IdentityInfo,   &TROperator::MoveHint,          &TROperator::Reserved112,
    &TROperator::Reserved116,    &TROperator::Reserved120,       &TROperator::Reserved124,
    &TROperator::Reserved129,    &TROperator::FetchBalance,      &TROperator::LowerLimitOut,
    &TROperator::Reserved180,    &TROperator::Reserved184,       &TROperator::CfmmcCompanyId,
    &TROperator::CfmmcKeyId,     &TROperator::CfmmcToken,        &TROperator::Reserved200,
    &TROperator::Reserved204,    &TROperator::Reserved208,       &TROperator::Reserved212,
    &TROperator::TabConfirmFlag, &TROperator::LastDate,          &TROperator::InitDate,
    &TROperator::LastLoginIP,    &TROperator::Reserved238,       &TROperator::Reserved242,
    &TROperator::LastLoginDate,  &TROperator::LastLoginTime,     &TROperator::ServerVersionInfo,
    &TROperator::UpdateMode,     &TROperator::ComponentVersions, &TROperator::RiskTextS,
    &TROperator::RiskTextT,      &TROperator::RiskInfo,
};
static_assert(std::size(kOperatorTextMembers) == 56);

// The push server, kept beside the login record.
struct TInfoServerParam {
    QString InfoServerIP;
    std::int32_t InfoServerPort = 0;
};
