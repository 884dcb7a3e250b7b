/*
 * Copies the preferences field by field into the operator record, so a preference added to both
 * structures also needs a line here. The withdraw type is narrowed and the row style is derived;
 * the other fields are plain assignments.
 */
#include "OperatorPreferences.h"

#include "UserPreferences.h"

#include "comm/OperatorRecords.h"

#include <cstdint>

void CopyPreferencesToOperator(const TUserPreferences& p, TROperator& op) {
    op.UseQuickCode = p.UseQuickCode;
    op.UseQuickMode = p.UseQuickMode;
    op.DonotClearLastEntrustData = p.DonotClearLastEntrustData;
    op.DlClickWithDrawShowMessageBox = p.DlClickWithDrawShowMessageBox;
    op.ConfirmEntrust = p.ConfirmEntrust;
    op.UseSoundHint = p.UseSoundHint;
    op.SoundTimes = p.SoundTimes;
    op.UPDOWNTAB = p.UPDOWNTAB;
    op.LEFTRIGHTTAB = p.LEFTRIGHTTAB;
    op.UseAutoLock = p.UseAutoLock;
    op.AutoLockTime = p.AutoLockTime;
    op.DopOpenNeedConfirm = p.DopOpenNeedConfirm;
    op.QuickDropOpenNeedConfirm = p.QuickDropOpenNeedConfirm;
    op.ShfeMOrderToHLPrice = p.ShfeMOrderToHLPrice;
    op.OpenDropTodayAndHis = p.OpenDropTodayAndHis;
    op.AutoJumpToQuery = p.AutoJumpToQuery;
    op.DropOpenType = p.DropOpenType;
    op.MiniToTray = p.MiniToTray;
    op.ShowNameOnTask = p.ShowNameOnTask;
    op.UsePreEntrust = p.UsePreEntrust;
    op.QuickDropNeedConfirm = p.QuickDropNeedConfirm;
    op.ShowErrorMsg = p.ShowErrorMsg;
    op.SHFirstCloseToday = p.SHFirstCloseToday;
    op.AutoFillClosing = p.AutoFillClosing;
    op.MarketOrder = p.MarketOrder;
    op.SimpleEntrustPanel = p.SimpleEntrustPanel;
    // The cast keeps only the low eight bits. TOrderBook::CancelAll chooses its action by this
    // number and knows 0 to 3.
    op.WithDrawAllType = static_cast<std::uint8_t>(p.WithDrawAllType);
    op.FundHold = p.FundHold;
    op.WithdrawOnlyPrice = p.WithdrawOnlyPrice;
    op.DbFastClose = p.DbFastClose;
    // The style number becomes a flag here: 0 gives true, 1 or another number gives false.
    op.EntrustRowStyle = p.EntrustStyle == 0;
    op.UsePriceLink = p.UsePriceLink;
}
