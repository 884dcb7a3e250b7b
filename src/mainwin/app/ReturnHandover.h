#pragma once
// Pushed order and deal returns on the GUI thread: the return's text in the order-hint line
// (and so in the order log), the continuations of the compound operations, the order's row
// updated in place on the order pages (a re-query only when no row shows the order), the
// refresh of the funds and positions pages, the positions under the order book, the profit
// module's funds and recalculation, the fill for closing, the status sound, and the order
// panel's account figures after a deal.

#include "mainwin/TradePages.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTimer>
#include <functional>

class TBizUnpacker;
class TEntryPanel;
class TGridModel;
struct TUserPreferences;

class TReturnHandover {
public:
    // The trade pages the rules name.
    static constexpr int kEntrustPage = trade_page::kEntrust;
    static constexpr int kQueryEntrustPage = trade_page::kQueryEntrust;
    static constexpr int kBusinessPage = trade_page::kBusiness;
    static constexpr int kFundPage = trade_page::kFund;
    static constexpr int kHoldPage = trade_page::kHold;
    // A deal burst asks for the panel's figures once.
    static constexpr int kFiguresDelayMs = 200;

    struct Parts {
        const TUserPreferences& Preferences; // AutoFillClosing
        std::function<int()> ShownPage;
        // The order grid of trade page 0 or 1.
        std::function<TGridModel*(int page)> OrderGrid;
        std::function<TEntryPanel*()> Panel;
        std::function<QStringList()> ContractLines; // the deal price's decimals
        std::function<bool()> TradeLinkUp;
        std::function<bool()> ShowHoldTicked; // "显示持仓"
        std::function<int()> FundHold;        // the fund panel's placement on the positions page
        std::function<bool()> ProfitModuleLoaded;
        std::function<void()> ProfitModuleRecalculate;
        std::function<void(int kind, const QString& text)> ShowHintMsg;
        // The compound operations' continuations (cancel-and-reprice, reverse open).
        std::function<void(const QByteArray&)> ContinueAfterEntrustReturn;
        std::function<void(const QByteArray&)> ContinueAfterBusinessReturn;
        std::function<void()> RequestPageRefresh; // the refresh thread: funds and positions pages
        std::function<void(const QString& cursor)> QueryEntrust;
        std::function<void(const QString& cursor)> QueryBusiness;
        std::function<void()> QueryHold;
        std::function<void()> QueryFund;
        std::function<void(QChar status)> PlayStatusSound;
    };

    explicit TReturnHandover(Parts parts);

    // recvTime is the queue's "HH:MM:SS ZZZ ->" text.
    void EntrustReturn(const QByteArray& raw, const QString& recvTime);
    void BusinessReturn(const QByteArray& raw, const QString& recvTime);

    // A funds answer: the panel's available funds follow it.
    void FundAnswer(const QString& enableBalance);
    // A positions grid was filled: the panel's buy/sell positions follow it.
    void HoldGridFilled(const TGridModel& grid);

    // The closable lots of a contract on a positions grid, buy side and sell side; the
    // subtotal rows do not name a contract and so never count.
    static std::pair<long long, long long> HoldAmountsOf(const TGridModel& grid, const QString& code);

    bool FiguresPending() const { return figures_.isActive(); }

private:
    // After a row update: false when no row showed the order.
    bool updateOrderRow(int page, int entrustNo, const QString& confirmNo, const QString& amount,
                        QChar status);
    void requeryMissing(int page);
    // Funds for the profit module unless the page's own refresh brings them; true when asked.
    bool profitModuleFunds(int page);
    void refreshFigures();

    Parts parts_;
    QTimer figures_;
    bool fundsAsked_ = false; // by the last deal's own rules
};
