#pragma once
// The soft keyboard: digits and letters on keys placed at random once per program run, so
// that the positions clicked do not give the password away. One window for the whole run,
// made on first use and hidden (never freed) when closed, so its layout stays the same;
// it types into the password edit of whoever opened it last.

#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

class QToolButton;
#include "foundation/ui/uSelfComponent.h"

class TfrmKeyBoard : public QWidget {
    Q_OBJECT
public:
    // The keyboard of this run; made on first use.
    static TfrmKeyBoard& Instance();
    static bool Exists();
    // The opener's button: closes the keyboard when it shows, else shows it for target at pos.
    static void Toggle(TPasswordEdit* target, const QPoint& pos);
    static void CloseIfShown();

    TPasswordEdit* Target() const { return target_; }
    void SetTarget(TPasswordEdit* target) { target_ = target; }
    // The character a digit or letter key types now ("btnNum3", "btnQ" ...).
    QString KeyText(const QString& keyName) const;
    bool UpperCase() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit TfrmKeyBoard(QRandomGenerator random);
    void type(QToolButton* key);
    void backspace();
    void capsLock();

    QPointer<TPasswordEdit> target_;
    QList<QToolButton*> letterKeys_;
    QToolButton* capsLock_ = nullptr;
};
