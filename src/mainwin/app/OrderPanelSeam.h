/*
 * Passes order answers on to the windows that show them, through two implementations of the same
 * sink interface. One forwards each call to a single replaceable target; the other hands each call
 * to up to two sinks and merges their states into one record. Both work synchronously and keep no
 * copy of what passes through. Neither owns the sinks it points at, so a pointer must be cleared
 * before its sink is destroyed.
 */
#pragma once
// Where the order answers reach the order-entry panel and the order dialogs. The answer
// handlers are given this forwarder once, at start-up; the panel, built into the main
// window's entry area, attaches itself with SetTarget. Until one is attached the answers
// that concern only the panel change nothing.

#include "comm/IOrderPanelSink.h"

// Gives the answer handlers an address that stays the same while the panel behind it is attached,
// replaced or removed. The target is tested at each call, so a change counts from the next answer
// on.
class TOrderPanelForward : public IOrderPanelSink {
public:
    // Null detaches the panel. Answers that came earlier are not repeated to a new target.
    void SetTarget(IOrderPanelSink* target) { target_ = target; }
    IOrderPanelSink* Target() const { return target_; }

    // The one call here that must return something: with no target the caller gets a
    // value-initialised state instead of a skipped call.
    TOrderWindowsState OrderWindowsState() const override {
        return target_ ? target_->OrderWindowsState() : TOrderWindowsState{};
    }
    void SetLookupExchange(const QString& e) override {
        if (target_)
            target_->SetLookupExchange(e);
    }
    void MiniShowContractCheck(bool ok, const TContractCheckAnswer& a) override {
        if (target_)
            target_->MiniShowContractCheck(ok, a);
    }
    void MiniSetHint(int kind, const QString& t) override {
        if (target_)
            target_->MiniSetHint(kind, t);
    }
    void MiniShowEntrustAnswer(bool ok, const QString& t) override {
        if (target_)
            target_->MiniShowEntrustAnswer(ok, t);
    }
    void MiniShowAmounts(std::int64_t a, std::int64_t m) override {
        if (target_)
            target_->MiniShowAmounts(a, m);
    }
    void PanelContractCheckFailed() override {
        if (target_)
            target_->PanelContractCheckFailed();
    }
    void PanelApplyContractCheck(const TContractCheckAnswer& a) override {
        if (target_)
            target_->PanelApplyContractCheck(a);
    }
    void PanelShowAmounts(std::int64_t a, std::int64_t m) override {
        if (target_)
            target_->PanelShowAmounts(a, m);
    }
    void MarkPanelContractUnchecked() override {
        if (target_)
            target_->MarkPanelContractUnchecked();
    }
    void RecheckPanelContract() override {
        if (target_)
            target_->RecheckPanelContract();
    }
    void ModiPriceSetLimits(const TContractCheckAnswer& a) override {
        if (target_)
            target_->ModiPriceSetLimits(a);
    }
    void ReverseOpenApplyCheck(const QString& p, const TContractCheckAnswer& a) override {
        if (target_)
            target_->ReverseOpenApplyCheck(p, a);
    }
    void LockApplyCheck(const QString& p, const TContractCheckAnswer& a) override {
        if (target_)
            target_->LockApplyCheck(p, a);
    }

private:
    // Not owned; null means that no panel is attached.
    IOrderPanelSink* target_ = nullptr;
};

// The order windows besides the panel: the compact order window (while it exists) and the
// dialogs of the position operations. Each answer goes to both, each takes only what is
// its own; what they wait for is the two states together.
class TOtherOrderWindows : public IOrderPanelSink {
public:
    // Neither pointer is owned, and either may be null on its own. Whoever destroys the window
    // behind one must set it back to null first, as the next answer would otherwise go to a dead
    // object.
    IOrderPanelSink* Compact = nullptr;
    IOrderPanelSink* Dialogs = nullptr;

    bool Any() const { return Compact || Dialogs; }

    // Starts from the compact window's whole state and then lets the dialogs overwrite the
    // price-change, reverse-open and lock fields. If Compact reports LockPending as true and
    // Dialogs reports false, the result is false. With Dialogs null, the compact window's values
    // for these fields stand.
    TOrderWindowsState OrderWindowsState() const override {
        TOrderWindowsState state = Compact ? Compact->OrderWindowsState() : TOrderWindowsState{};
        if (Dialogs) {
            const TOrderWindowsState d = Dialogs->OrderWindowsState();
            // A field added to the state for the dialogs must be copied here too, or their value
            // for it never reaches the caller.
            state.ModiPriceShowing = d.ModiPriceShowing;
            state.ModiPriceContract = d.ModiPriceContract;
            state.ReverseOpenPending = d.ReverseOpenPending;
            state.ReverseOpenContract = d.ReverseOpenContract;
            state.ReverseOpenSide = d.ReverseOpenSide;
            state.LockPending = d.LockPending;
            state.LockContract = d.LockContract;
            state.LockSide = d.LockSide;
        }
        return state;
    }
    // Capturing by reference is sound in these calls because each runs the lambda before it
    // returns and does not store it.
    void SetLookupExchange(const QString& e) override { each([&](IOrderPanelSink& s) { s.SetLookupExchange(e); }); }
    void MiniShowContractCheck(bool ok, const TContractCheckAnswer& a) override {
        each([&](IOrderPanelSink& s) { s.MiniShowContractCheck(ok, a); });
    }
    void MiniSetHint(int kind, const QString& t) override { each([&](IOrderPanelSink& s) { s.MiniSetHint(kind, t); }); }
    void MiniShowEntrustAnswer(bool ok, const QString& t) override {
        each([&](IOrderPanelSink& s) { s.MiniShowEntrustAnswer(ok, t); });
    }
    void MiniShowAmounts(std::int64_t a, std::int64_t m) override {
        each([&](IOrderPanelSink& s) { s.MiniShowAmounts(a, m); });
    }
    void PanelContractCheckFailed() override { each([](IOrderPanelSink& s) { s.PanelContractCheckFailed(); }); }
    void PanelApplyContractCheck(const TContractCheckAnswer& a) override {
        each([&](IOrderPanelSink& s) { s.PanelApplyContractCheck(a); });
    }
    void PanelShowAmounts(std::int64_t a, std::int64_t m) override {
        each([&](IOrderPanelSink& s) { s.PanelShowAmounts(a, m); });
    }
    void MarkPanelContractUnchecked() override { each([](IOrderPanelSink& s) { s.MarkPanelContractUnchecked(); }); }
    void RecheckPanelContract() override { each([](IOrderPanelSink& s) { s.RecheckPanelContract(); }); }
    void ModiPriceSetLimits(const TContractCheckAnswer& a) override {
        each([&](IOrderPanelSink& s) { s.ModiPriceSetLimits(a); });
    }
    void ReverseOpenApplyCheck(const QString& p, const TContractCheckAnswer& a) override {
        each([&](IOrderPanelSink& s) { s.ReverseOpenApplyCheck(p, a); });
    }
    void LockApplyCheck(const QString& p, const TContractCheckAnswer& a) override {
        each([&](IOrderPanelSink& s) { s.LockApplyCheck(p, a); });
    }

private:
    // Calls Compact first, then Dialogs. Dialogs is tested only after the first call has returned,
    // so if that call clears the pointer, the second is skipped. With both null the answer is
    // dropped.
    template <class F> void each(F&& call) {
        if (Compact)
            call(*Compact);
        if (Dialogs)
            call(*Dialogs);
    }
};
