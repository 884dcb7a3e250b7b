#pragma once
// The main window's side of the password change (request 201) and the reserved phrase
// (request 1057): the request records from the login record, the waited sends, and what an
// answer does to the login record. The bus client's reply handlers call OnChangePasswordReply
// while the waited send runs, before it returns. GUI thread only.

#include "comm/uFuturesK3Comm.h"

#include <QString>
#include <functional>

class Session;
struct TChangePassReqParam;
struct TIdentityInfoReqParam;

// The two waited sends; the bus client in the program, a recorder in tests.
class IAccountSecuritySender {
public:
    virtual ~IAccountSecuritySender() = default;
    virtual TSendResult SendChangeTradePass(const TChangePassReqParam& input) = 0;
    virtual TSendResult SendChangeFundPass(const TChangePassReqParam& input) = 0;
    virtual TSendResult SendSetIdentityInfo(const TIdentityInfoReqParam& input) = 0;
};

class TBusAccountSecuritySender : public IAccountSecuritySender {
public:
    // trade: the trade client, made when the login connects.
    explicit TBusAccountSecuritySender(std::function<TFuturesK3Comm*()> trade) : trade_(std::move(trade)) {}
    TSendResult SendChangeTradePass(const TChangePassReqParam& input) override;
    TSendResult SendChangeFundPass(const TChangePassReqParam& input) override;
    TSendResult SendSetIdentityInfo(const TIdentityInfoReqParam& input) override;

private:
    std::function<TFuturesK3Comm*()> trade_;
};

class TAccountSecurity {
public:
    TAccountSecurity(Session& session, IAccountSecuritySender& sender);

    // TfrmMain.ChangePassword: kind 0 trading password (remembered until its answer),
    // 1 fund password.
    TSendResult ChangePassword(int kind, const QString& oldPassword, const QString& newPassword);
    // TfrmMain.OnChangePasswordReply: the message box; a changed trading password goes into
    // the login record, so the screen lock and every later request use it.
    void OnChangePasswordReply(bool success, const QString& serverError);

    // TfrmMain.SetIdentityInfo: keeps the phrase for the answer and sends 1057.
    TSendResult SetIdentityInfo(const QString& phrase);

    const QString& RememberedPassword() const { return newTradePassword_; }

private:
    Session& session_;
    IAccountSecuritySender& sender_;
    QString newTradePassword_;
};
