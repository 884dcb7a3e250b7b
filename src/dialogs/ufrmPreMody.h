#pragma once
// Edits the side, open/close, price and amount of one parked order, on its row of the main
// window's parked-order grid: OK writes the new texts into the row and the main window then
// writes the row into the store. The contract's exchange (for the close-today items) is
// learnt by the opener's contract check before the dialog is made.

#include "foundation/ui/ufrmBaseForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TGridModel;

class TfrmPreMody : public TfrmBaseForm {
    Q_OBJECT
public:
    // exchange: "F1" to "F4" or empty when the check failed; openDropTodayAndHis: the
    // preference that offers the combined close on "F3".
    TfrmPreMody(TGridModel& grid, int row, const QString& exchange, bool openDropTodayAndHis,
                QWidget* parent = nullptr);

    // The main window's use: made, run through the dialog runner, freed; true on OK.
    static bool EditRow(TGridModel& grid, int row, const QString& exchange, bool openDropTodayAndHis,
                        QWidget* parent = nullptr);

    // OK's checks and the write into the row; false when a check refused (told, focused).
    bool btnOkClick();

private:
    void colourSide();

    TGridModel& grid_;
    int row_;
    QLineEdit* edtEntrustCode_;
    QLineEdit* edtFutuAccount_;
    QCheckBox* chkHedge_;
    QComboBox* cbbEntrustBS_;
    QComboBox* cbbEntrustKP_;
    QLineEdit* edtEntrustPrice_;
    QLineEdit* edtEntrustAmount_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};
