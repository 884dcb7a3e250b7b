#pragma once
// The main window's side of the parked-order page as the tests need it: orders placed
// through the real bus client (SendEntrust) with the order confirmation asked through the
// prompt service, the link state read from the routing, and every message recorded. The
// panel is not there: the order it would validate is the one the test sets.

#include "comm/CommRouting.h"
#include "comm/Session.h"
#include "comm/uFuturesK3Comm.h"
#include "foundation/ui/PromptService.h"
#include "mainwin/IPreEntrustHost.h"

#include <QStringList>
#include <functional>
#include <cstring>
#include <memory>
#include <vector>

class PreEntrustHostOnBus : public IPreEntrustHost {
public:
    PreEntrustHostOnBus(std::unique_ptr<TFuturesK3Comm>& trade, Session& session, TCommRouting& routing)
        : trade_(trade), session_(session), routing_(routing) {}

    // ---- what the test sets ----
    TEntrustReqParam panelOrder = zeroRecord<TEntrustReqParam>();
    bool panelRefuses = false;
    bool confirmOrders = true;
    bool billWaiting = false;
    bool generalOrders = false;
    // The split sends its first part and then fails, as when the link drops between them.
    bool splitFailsAfterFirstPart = false;
    bool holdSplit = false;
    std::function<void()> heldSplit;

    // ---- what the page did ----
    QStringList returnMsgs, hintMsgs;
    std::vector<TParkedPanelFill> fills;
    std::vector<TEntrustReqParam> splitOrders;
    int pageShown = 0;
    std::vector<bool> sendButton;
    std::vector<bool> selectAllBox;

    // The panel's order for the next park.
    void setPanelOrder(const QString& code, const QString& bs, const QString& kp, const QString& price,
                       const QString& amount) {
        panelOrder = zeroRecord<TEntrustReqParam>();
        setFieldText(panelOrder.ContractCode, code);
        setFieldText(panelOrder.EntrustBS, bs);
        setFieldText(panelOrder.FuturesDirection, kp);
        setFieldText(panelOrder.Price, price);
        setFieldText(panelOrder.Amount, amount);
        setFieldText(panelOrder.HedgeType, QStringLiteral("0"));
        // The account's trading code on the contract's exchange, as the panel selects it.
        static const QStringList codes = {"01080001", "02080001", "03080001", "04080001"};
        const bool dalian = code.startsWith(u'm'), shanghai = code.startsWith(QLatin1String("cu"));
        setFieldText(panelOrder.FuturesAccount, codes[dalian ? 1 : shanghai ? 2 : 0]);
    }

    bool ValidateEntrust(TEntrustReqParam& order) override {
        if (panelRefuses)
            return false;
        order = panelOrder;
        return true;
    }

    TPlaceResult PlaceEntrust(const TEntrustReqParam& order) override {
        TEntrustReqParam o = headed(order);
        if (confirmOrders &&
            !PromptService::instance().question(QStringLiteral("确认下单 ") + fieldText(o.ContractCode),
                                                QStringLiteral("下单确认")))
            return {false, QStringLiteral("用户取消下单")};
        const TSendResult r = trade_->SendEntrust(o);
        return {r.Status == TSendStatus::Sent, r.Text};
    }

    void SplitCloseTodayOrder(const TEntrustReqParam& order, std::function<void(TPlaceResult)> done) override {
        splitOrders.push_back(order);
        // A split that waits for its positions: the test answers it with finishSplit.
        if (holdSplit) {
            heldSplit = [this, order, done] { done(splitParts(order)); };
            return;
        }
        done(splitParts(order));
    }
    // Answers a held split as if its positions came now.
    void finishSplit() {
        auto held = std::move(heldSplit);
        heldSplit = nullptr;
        if (held)
            held();
    }

    bool IsTradeLinkUp() const override { return routing_.Links.IsLinkUp(0); }
    bool BillAwaitingConfirmation() const override { return billWaiting; }
    bool GeneralOrdersOn() const override { return generalOrders; }
    void FillEntryPanel(const TParkedPanelFill& fill) override { fills.push_back(fill); }
    void ShowReturnMsg(int kind, const QString& text) override {
        returnMsgs << QString::number(kind) + u',' + text;
    }
    void ShowHintMsg(int kind, const QString& text) override { hintMsgs << QString::number(kind) + u',' + text; }
    void ShowPreEntrustPage() override { ++pageShown; }
    void SetSendButtonEnabled(bool enabled) override { sendButton.push_back(enabled); }
    void SetSelectAllChecked(bool checked) override { selectAllBox.push_back(checked); }

private:
    TPlaceResult splitParts(const TEntrustReqParam& order) {
        TEntrustReqParam today = headed(order);
        setFieldText(today.FuturesDirection, QStringLiteral("4"));
        setFieldText(today.Amount, QStringLiteral("1"));
        if (trade_->SendEntrust(today).Status != TSendStatus::Sent)
            return {false, QStringLiteral("平今委托未发送")};
        if (splitFailsAfterFirstPart)
            return {false, QStringLiteral("平仓委托未发送")};
        TEntrustReqParam rest = headed(order);
        setFieldText(rest.FuturesDirection, QStringLiteral("2"));
        const TSendResult r = trade_->SendEntrust(rest);
        return {r.Status == TSendStatus::Sent, r.Text};
    }

    // The login identity the window puts on every order.
    TEntrustReqParam headed(const TEntrustReqParam& order) const {
        TEntrustReqParam o = order;
        const TLoginInfo info = session_.loginInfo();
        std::memcpy(o.FundAccount, info.FundAccount, sizeof o.FundAccount);
        std::memcpy(o.Password, info.Password, sizeof o.Password);
        std::memcpy(o.Station, info.Station, sizeof o.Station);
        setFieldText(o.BranchNo, session_.operatorRecord().BranchNo);
        return o;
    }

    std::unique_ptr<TFuturesK3Comm>& trade_;
    Session& session_;
    TCommRouting& routing_;
};
