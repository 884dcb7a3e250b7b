#pragma once
// Where the order answers reach the order-entry panel and the order dialogs. The answer
// handlers are given this forwarder once, at start-up; the panel, built into the main
// window's entry area, attaches itself with SetTarget. Until one is attached the answers
// that concern only the panel change nothing.

#include "comm/IOrderPanelSink.h"

class TOrderPanelForward : public IOrderPanelSink {
public:
    void SetTarget(IOrderPanelSink* target) { target_ = target; }
    IOrderPanelSink* Target() const { return target_; }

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
    IOrderPanelSink* target_ = nullptr;
};
