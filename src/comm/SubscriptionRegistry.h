#pragma once
// What the push channel has been asked to carry, kept so that a new push connection can be
// given all of it again: the quotes of the visible price rows and the pinned quotes (single
// contracts, sub-type 16, and combinations, sub-type 18), the own account's returns (17),
// system messages (19) and condition records (21), and the returns of the further accounts
// that agent-order modules add.
//
// The main window keeps its subscription lists here and sends its own changes; Restore and
// SubscribeAccountTopics send on the push client. Every member is safe from any thread;
// Restore is meant for the GUI thread, so that it never interleaves with the main window's
// own subscription changes.

#include <QString>
#include <QStringList>
#include <mutex>

class TFuturesK3Comm;

enum class TQuoteKind { Contract = 1, Combination = 2 }; // sub-types 16 and 18

struct TQuoteListChange {
    QStringList Unsubscribe; // left the view, not pinned
    QStringList Subscribe;   // entered the view, neither pinned nor subscribed before
};

struct TRestoreReport {
    int Sent = 0;   // subscriptions and snapshot requests the push client took
    int Failed = 0; // sends refused or skipped (the push link went down again)
};

class TSubscriptionRegistry {
public:
    // "a,b," to its codes, in order, trimmed, stopping at the first empty item.
    static QStringList SplitCodeList(const QString& text);
    // Codes each followed by ",".
    static QString JoinCodeList(const QStringList& codes);

    // The codes of the visible rows; replacing them tells what to send while the push link
    // is up (the list is stored in any case).
    QStringList Visible(TQuoteKind kind) const;
    TQuoteListChange ReplaceVisible(TQuoteKind kind, const QStringList& codes);
    // Pins codes (blank ones ignored); returns those to subscribe now: newly pinned and not
    // visible. Pinned codes stay until Clear().
    QStringList Pin(TQuoteKind kind, const QStringList& codes);
    QStringList Pinned(TQuoteKind kind) const;
    bool IsPinned(TQuoteKind kind, const QString& code) const;

    // The logged-in account and its branch (login).
    void SetOwnAccount(const QString& account, const QString& branchNo);
    // Further accounts whose returns the push link carries ("account;branch" lines). The
    // own account's line is always the first.
    void AddPushAccount(const QString& account, const QString& branchNo);
    void ResetPushAccounts(); // back to the own account only
    QStringList PushAccounts() const;

    void Clear();

    // The account topics: returns of the own account (of every push account when there are
    // further ones), system messages for the account, its branch and everyone, condition
    // records of the account.
    TRestoreReport SubscribeAccountTopics(TFuturesK3Comm& push) const;
    // A fresh push link: cancel every quote subscription, then subscribe the visible and
    // the pinned quotes of both kinds with a snapshot of each, and the account topics.
    TRestoreReport Restore(TFuturesK3Comm& push) const;

private:
    struct Lists {
        QStringList visible;
        QStringList pinned;
    };
    Lists& lists(TQuoteKind kind) { return kind == TQuoteKind::Contract ? contracts_ : combinations_; }
    const Lists& lists(TQuoteKind kind) const {
        return kind == TQuoteKind::Contract ? contracts_ : combinations_;
    }

    mutable std::mutex lock_;
    Lists contracts_;
    Lists combinations_;
    QString account_;
    QString branchNo_;
    QStringList extraAccounts_;
};
