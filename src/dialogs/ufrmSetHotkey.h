#pragma once
// Adds or changes one quick code: a key "0".."9" or "A".."Z" and the contract or product it
// stands for. The list belongs to the main window; every change is written at once through
// the list's writer.

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr int kQuickCodeKeys = 36;
using TQuickCodeList = std::array<QString, kQuickCodeKeys>;

// What both quick-code windows work on.
struct TQuickCodeSetup {
    bool Products = false;           // the product list ("快捷品种") instead of the contract list
    TQuickCodeList* List = nullptr;  // the main window's list, changed in place
    QStringList ContractLines;       // the contract list, for the listed spelling of contracts
    std::function<bool()> Write;     // rewrites both MyTrade.ini sections
};

// "0".."9" are 0..9, "A".."Z" 10..35; -1 for anything else.
int QuickKeyIndex(QChar key);
QChar QuickKeyOf(int index);

class TfrmSetHotkey : public QDialog {
public:
    // Change mode when startKey is given.
    TfrmSetHotkey(const TQuickCodeSetup& setup, QChar startKey = {}, const QString& startContent = {},
                  QWidget* parent = nullptr);

    void btnOKClick();

private:
    void edtKeyChange();

    TQuickCodeSetup setup_;
    bool change_ = false;
    QChar startKey_;
    QString startContent_;
    QLabel* lblKey_ = nullptr;
    QLineEdit* edtKey_ = nullptr;
    QLabel* lblContent_ = nullptr;
    QLineEdit* edtContent_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
