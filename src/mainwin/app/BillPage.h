#pragma once
// The settlement-bill page ("结算单查询") as the window shows it: bill kind and date, the
// buttons of the bill (query, confirm, print, save, the monitoring centre's bill site) and
// the bill text. What the buttons do lives with the account services.

#include <QDate>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;

class TBillPage : public QWidget {
    Q_OBJECT
public:
    explicit TBillPage(QWidget* parent = nullptr);

    QComboBox* cbbBillType = nullptr; // 0 "日帐单", 1 "月帐单"
    QDateEdit* dtpBillDayDate = nullptr;
    QPushButton* btnQueriBillReport = nullptr;
    QPushButton* btnConfirmBill = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QPushButton* btnQueryCfmmcBill = nullptr;
    QPlainTextEdit* mmoBillReport = nullptr;

    bool Monthly() const;
    QDate BillDate() const;
    // The date picker shows days for day bills and months for month bills.
    void cbbBillTypeChange();
};
