#pragma once
// "预约服务": books, lists, draws and cancels the bank transfer appointments of the logged-in
// account. The dialog fills the appointment records and hands them to the main window,
// which sends them; the answers come back as the grid fill, the bank lists and
// WM_APPOINTMENT_RESULT. Made for one showing and freed after it.

#include "AppointmentChecks.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class IAppointmentHost;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class TGridModel;
class TGridView;

struct TBankAccountInfo {
    int BankNo = -1; // -1 when the text is not a number
    QString BankAccount;
    QString BankName;
};

class TfrmPreService : public TfrmBaseForm {
    Q_OBJECT
public:
    enum BankList { TransferBanks = 0, AppointmentBanks = 1 };

    explicit TfrmPreService(IAppointmentHost& host, QWidget* parent = nullptr);
    ~TfrmPreService() override;

    // The trading date (yyyymmdd); the query dates open on it when it reads as a date.
    void SetTradingDate(const QString& initDate);
    // Today's date; the local date unless a test fixes it.
    void SetToday(std::function<QDate()> today) { today_ = std::move(today); }

    // One bank row of the answers of 452 (list 0) and 1527 (list 1).
    void AddBank(int list, const QString& bankNo, const QString& bankAccount, const QString& bankName);
    // The main window's known lines "bank_no|bank_account|bank_name|" instead of a request.
    void LoadBankList(int list, const QStringList& lines);
    const QList<TBankAccountInfo>& Banks(int list) const { return banks_[list]; }
    // AdvGridPreService: the main window's query-grid logic fills it with the appointments
    // of the query answer (1525).
    TGridModel& AppointmentGrid() const { return *grid_; }

    // The buttons' work, as the user starts it.
    void QueryAppointments();
    void BookAppointment();
    void ClearBooking();
    void CancelSelectedAppointment();
    void DrawSelectedAppointment();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onResult(std::intptr_t code);
    void onKindChanged();
    void fillBankCombo(int list);
    void onBankChanged();
    int listOfKind() const;
    QDate startDate() const;
    bool linkUp();
    // The selected row when it has a serial number, else 0.
    int selectedAppointment() const;

    IAppointmentHost& host_;
    std::function<QDate()> today_;
    QString initDate_;
    QList<TBankAccountInfo> banks_[2];

    QDateEdit* dtpStart_;
    QDateEdit* dtpEnd_;
    QPushButton* btnQuery_;
    QPushButton* btnDrop_;
    QPushButton* btnDo_;
    QPushButton* btnExit_;
    TGridModel* grid_;
    TGridView* gridView_;
    QMenu* popup_;
    QComboBox* cbbType_;
    QComboBox* cbbBank_;
    QComboBox* cbbAccount_;
    QLineEdit* edtFundAccount_;
    QLineEdit* edtBalance_;
    QDateEdit* dtpPreDate_;
    QDateEdit* dtpEndDate_;
    QLineEdit* edtRemark_;
    QPushButton* btnOk_;
    QPushButton* btnClear_;
};
