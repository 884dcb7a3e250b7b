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
    void AdvGrid_LevelPriceGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors);

private:
    void setLevel(int row, const QString& price, const QString& volume);
    void setLimits(double up, double down);

    QString m_code;
    QLineEdit* m_edtCode;
    TGridModel* m_grid;
    TGridView* m_view;
};
