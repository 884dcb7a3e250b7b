#pragma once
// Drives the login dialog as a user does: types the account, the password and the code
// shown, presses "登录", and waits until the attempt has ended (the dialog closed or the
// button is usable again).

#include "CommTestSupport.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uSelfComponent.h"
#include "login/ufrmLogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace logintest {

inline void typeLogin(TfrmLogin& dialog, const QString& account, const QString& password,
                      const QString& code = QString()) {
    dialog.findChild<QLineEdit*>("edtFundAccount")->setText(account);
    dialog.findChild<TPasswordEdit*>("edtClientKey")->setValue(password);
    dialog.findChild<QLineEdit*>("edtPicPass")->setText(code.isNull() ? dialog.VerifyCodeShown().toLower() : code);
}

inline bool pressLogin(TfrmLogin& dialog, int timeoutMs = 15000) {
    auto* button = dialog.findChild<QPushButton*>("btnLogin");
    QTest::mouseClick(button, Qt::LeftButton);
    return pumpUntil([&] { return !dialog.isVisible() || button->isEnabled(); }, timeoutMs);
}

// The texts of every prompt shown so far, in order.
inline QStringList promptTexts(const ScriptedPromptService& prompts) {
    QStringList out;
    for (const auto& p : prompts.prompts())
        out << p.text;
    return out;
}

} // namespace logintest
