#pragma once
// "查询合约保证金": the contract list with an exchange and a field filter, refreshed from the
// server at most once per 10 seconds. Made once by the main window, shown without waiting.

#include "foundation/QueryRateLimit.h"

#include <QDialog>

class IBillHost;
class QComboBox;
class QLineEdit;
class QPushButton;
class TGridModel;
class TGridView;

class TfrmQueryBail : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshIntervalMs = 10000;

    TfrmQueryBail(IBillHost& host, QueryRateLimit::Clock clock = &QueryRateLimit::SteadyMilliseconds,
                  QWidget* parent = nullptr);

    // Rebuilds the grid from the contract list with the current filters; the main window
    // also calls it when a fresh contract list has come while the window shows.
    void FillBailGrid();
    void Refresh();
    TGridModel& Grid() const { return *grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IBillHost& host_;
    QueryRateLimit refreshLimit_;
    TGridModel* grid_;
    TGridView* gridView_;
    QComboBox* cbbExchType_;
    QComboBox* cbbCondition_;
    QLineEdit* edtQueryValue_;
    QPushButton* btnQuery_;
    QPushButton* btnRefresh_;
    QPushButton* btnOk_;
};
