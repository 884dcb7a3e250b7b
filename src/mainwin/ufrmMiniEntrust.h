#pragma once
// The compact order window ("迷你委托"): a small window that stands in for the main window
// while the user trades from it. It holds its own order-entry panel, takes over the main
// panel's contents when it opens and hands its own back when it closes, shows the answers
// to its checks and orders in its hint line, and keeps the main window's "总在最前" state.
//
// Its panel reaches the main window through the window itself: every message of the checks
// lands in the hint line (red) instead of the main window's status line, and the orders go
// through the main window's one road (TEntrustPlacer over the same host). GUI thread only.

#include "EntryPanel.h"
#include "IEntryPanelHost.h"
#include "IMiniEntrustHost.h"

#include <QDialog>
#include <QRect>

class QCheckBox;
class QLabel;

// Where the window opens: at the stored place (left, top) unless there is none (both 0) or
// the screen is narrower than the stored left or lower than the stored top; then centred.
QRect PlaceMiniWindow(QPoint stored, QSize size, const QRect& screen);

class TfrmMiniEntrust;

// The window's parts of IOrderPanelSink, for a host whose other order windows are closed:
// OtherOrderWindows() of the main window may answer this while the compact window exists.
// The answers meant for the main panel and the dialogs go nowhere.
class TMiniEntrustSink : public IOrderPanelSink {
public:
    explicit TMiniEntrustSink(TfrmMiniEntrust& window) : window_(window) {}
    TOrderWindowsState OrderWindowsState() const override;
    void SetLookupExchange(const QString&) override {}
    void MiniShowContractCheck(bool ok, const TContractCheckAnswer& answer) override;
    void MiniSetHint(int kind, const QString& text) override;
    void MiniShowEntrustAnswer(bool ok, const QString& text) override;
    void MiniShowAmounts(std::int64_t available, std::int64_t maximum) override;
    void PanelContractCheckFailed() override {}
    void PanelApplyContractCheck(const TContractCheckAnswer&) override {}
    void PanelShowAmounts(std::int64_t, std::int64_t) override {}
    void MarkPanelContractUnchecked() override {}
    void RecheckPanelContract() override {}
    void ModiPriceSetLimits(const TContractCheckAnswer&) override {}
    void ReverseOpenApplyCheck(const QString&, const TContractCheckAnswer&) override {}
    void LockApplyCheck(const QString&, const TContractCheckAnswer&) override {}

private:
    TfrmMiniEntrust& window_;
};

class TfrmMiniEntrust : public QDialog, private IEntryPanelHost {
public:
    TfrmMiniEntrust(IEntryPanelHost& mainHost, IMiniEntrustHost& main);
    ~TfrmMiniEntrust() override;

    // The main window's menu command: opens the window over panel, shows it modally (through
    // the dialog runner) and hands its contents back to panel when it closed. Only while the
    // main window is showing.
    static void Run(TEntryPanel& panel, IEntryPanelHost& mainHost, IMiniEntrustHost& main);

    // ---- hand-over ----------------------------------------------------------------------
    void TakeOver(const TEntryPanel& from);
    void HandBack(TEntryPanel& to) const;
    TEntryPanel& Panel() { return *panel_; }

    // ---- the order-window answers while the window shows -------------------------------
    // The main window passes the compact-window parts of IOrderPanelSink here.
    void AddOrderWindowsState(TOrderWindowsState& state) const;
    void ShowContractCheck(bool ok, const TContractCheckAnswer& answer);
    void SetHint(int kind, const QString& text); // 0 red, 1 black
    void ShowEntrustAnswer(bool ok, const QString& text);
    void ShowAmounts(std::int64_t available, std::int64_t maximum);
    IOrderPanelSink& AnswerSink() { return sink_; }
    // An order of the window is on its way (its send buttons are disabled).
    bool IsSending() const { return panel_->IsSending(); }

    void SetTopShow(bool on);

    // Hidden by a minimise with MiniToTray: still open and modal, only out of sight.
    bool HiddenToTray() const { return hiddenToTray_; }
    // The tray icon's click: the window shows again as it was.
    void RestoreFromTray();

    // A hide that is not the window's closing leaves its modal run going.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void formClose();
    // Changes a window flag, which re-makes the native window hidden, and shows it again.
    void setFlagShown(Qt::WindowType flag, bool on);
    void hideToTray();

    // ---- IEntryPanelHost: the main window's, with the status line's errors in the hint ----
    Session& EntrySession() override { return main_.EntrySession(); }
    TFuturesK3Comm* TradeComm() override { return main_.TradeComm(); }
    bool IsTradeLinkUp() const override { return main_.IsTradeLinkUp(); }
    WaitedRequest& Runner() override { return main_.Runner(); }
    const TUserPreferences& Preferences() const override { return main_.Preferences(); }
    // The window starts in fixed price mode and does not store a change of it.
    void WriteParamInteger(const QString&, int) override {}
    void ShowReturnMsg(int kind, const QString& text) override;
    void WriteLog(int kind, const QString& text) override { main_.WriteLog(kind, text); }
    bool ReverseOpenRunning() const override { return main_.ReverseOpenRunning(); }
    bool OrderPageShowing() const override { return main_.OrderPageShowing(); }
    void ShowOrderPage() override {}
    void SelectPriceRow(const QString& code) override { main_.SelectPriceRow(code); }
    std::optional<TPriceRowCells> PriceRow(const QString& code) const override { return main_.PriceRow(code); }
    void SubscribeQuote(const QString& code) override { main_.SubscribeQuote(code); }
    bool IsQuoteSubscribed(const QString& code) const override { return main_.IsQuoteSubscribed(code); }
    QStringList PriceLinkLines() const override { return main_.PriceLinkLines(); }
    void PanelContractChecked(const TContractCheckAnswer&) override {}
    TOrderWindowsState OtherOrderWindowsState() const override { return main_.OtherOrderWindowsState(); }
    IOrderPanelSink* OtherOrderWindows() override { return main_.OtherOrderWindows(); }

    IEntryPanelHost& main_;
    IMiniEntrustHost& mainWindow_;
    TEntryPanel* panel_ = nullptr;
    QLabel* lblHint_ = nullptr;
    QCheckBox* chkTopShow_ = nullptr;
    TMiniEntrustSink sink_{*this};
    bool closed_ = false;
    bool hiddenToTray_ = false;
};
