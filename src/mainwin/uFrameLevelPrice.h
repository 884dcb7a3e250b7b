#pragma once
// The depth frame beside the order panel: five sell and five buy levels, the last, open and
// previous settlement prices of one contract (or the best prices of a combination), fed by
// quotes, price-grid rows, re-priced combination rows and the contract check's answer. It
// keeps the contract's limit prices for the order panel's depth fill. GUI thread only.

#include "comm/uPushRecords.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLineEdit;
class TGridModel;
class TGridView;
struct TCellColors;

class TFrameLevelPrice : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 14;
    static constexpr int kLastRow = 10, kOpenRow = 11, kSettleRow = 12;

    explicit TFrameLevelPrice(QWidget* parent = nullptr);

    void Reset();
    void SetCode(const QString& code);
    void ShowQuote(const THqRecord* record);
    void ShowArbiQuote(const TArbiHqRecord* record);
    void ShowGridRow(const TGridModel& grid, int row);
    void ShowBestPrices(const QString& code, const QString& sellPrice, const QString& sellVolume,
                        const QString& buyPrice, const QString& buyVolume);
    void ShowContractPrices(const QString& code, const QString& sellPrice, const QString& sellVolume,
                            const QString& buyPrice, const QString& buyVolume, const QString& last,
                            const QString& open, const QString& preSettle);

    const QString& FCode() const { return m_code; }
    double FUpLimitPrice = 0;
    double FDownLimitPrice = 0;

    TGridModel& Grid() { return *m_grid; }
    // The price shown in a row ("-" without one); empty for a row the frame does not have.
    QString PriceCell(int row) const;
    void AdvGrid_LevelPriceGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors);

signals:
    // A click on a cell of the grid: rows 0-4 the sell levels 5 to 1, 5-9 the buy levels 1 to
    // 5, then the last, open and settlement rows.
    void LevelPriceClickCell(int row);

private:
    void setLevel(int row, const QString& price, const QString& volume);
    void setLimits(double up, double down);

    QString m_code;
    QLineEdit* m_edtCode;
    TGridModel* m_grid;
    TGridView* m_view;
};
