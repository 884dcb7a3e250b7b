#pragma once
// The order book on the window's order page and order-query page: its marks follow the
// clicks, keys and row changes of the two grids, a double-click or Delete cancels through
// the trade client, the status colours paint the order, order-query and deal grids, and a
// header click sorts any of the query grids.

#include "mainwin/OrderBook.h"

#include <QObject>
#include <functional>
#include <memory>

class IMainWindowLink;
class TClientComm;
class TMainFrame;
struct TUserPreferences;

class TOrderBookWiring : public QObject {
public:
    struct Parts {
        TClientComm& comm;
        TMainFrame& frame;
        IMainWindowLink& link; // the order log
        const TUserPreferences& preferences;
        std::function<bool()> tradeLinkUp;
        std::function<void(const QString& cursor)> queryEntrust;
        std::function<void()> queryHold;
    };
    explicit TOrderBookWiring(Parts parts, QObject* parent = nullptr);
    ~TOrderBookWiring() override;

    TOrderBook& Book() { return *book_; }
    // The status colours after the preferences changed.
    void ApplyPreferences();
    // "撤单" and "全部撤单" of the pop-up menu and their buttons.
    void CancelMarked();
    void CancelAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int pageOfView(const QObject* view) const;

    Parts parts_;
    TBusCancelSender sender_;
    std::unique_ptr<TOrderBook> book_;
};
