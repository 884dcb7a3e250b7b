#pragma once
// What the login and post-login answers need from the main window beyond its link. The
// login result goes as WM_LOGIN_RESULT to the session's login-result receiver, the next
// post-login step as WM_LOGIN_STEP to the step receiver; the rest comes here. GUI thread.

class QDate;
class TBizUnpacker;

class ILoginSink {
public:
    virtual ~ILoginSink() = default;

    // Shows the pending notices (notice text, phrase, last login) when there are any.
    virtual void ShowNotices() = 0;
    // The monitoring centre's bill site; mode 0 is the automatic one after the key answer.
    virtual void OpenCfmmcSite(int mode) = 0;
    // A successful unified authentication: loads the module or goes on with the steps.
    virtual void OnUnifiedAuthReply(TBizUnpacker& unpacker) = 0;
    // The bill-day date picker follows the session's bill day.
    virtual void SetBillDayDate(const QDate& date) = 0;
    // The trading-code answer has filled the session's list: whoever keeps a copy takes it.
    virtual void TradeCodesLoaded() = 0;
};
