#pragma once
// The login answer (200): the operator record's login fields, the rights, the check field
// and the login record's account and client id; the result goes as WM_LOGIN_RESULT (0
// accepted, -1 refused) to the session's login-result receiver. GUI thread only.

#include <QString>

class Session;
class TProcessRecvData;
struct TReplyAnswer;
struct TROperator;

class TRecvLogin {
public:
    TRecvLogin(TProcessRecvData& processor, Session& session);
    ~TRecvLogin();
    TRecvLogin(const TRecvLogin&) = delete;
    TRecvLogin& operator=(const TRecvLogin&) = delete;

    void RecvLogin(TReplyAnswer& answer);

    // The rights of a client_rights text: each flag set exactly when its character occurs.
    static void ApplyRights(TROperator& op, const QString& clientRights);
    // The account of a login answer names the account's folder: digits only, and no longer
    // than the login record's 16 characters.
    static bool IsUsableAccount(const QString& fundAccount);

private:
    void postResult(bool accepted);

    TProcessRecvData& processor_;
    Session& session_;
};
