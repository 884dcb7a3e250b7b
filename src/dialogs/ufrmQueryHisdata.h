#pragma once
// The history queries: orders, deals and bank transfers of earlier days on three pages,
// orders and deals 50 rows a page (Page Down on the last row asks for the next), each grid
// exportable as CSV. The main window hands it the trading date, and its query-grid logic
// fills the three grids (a grid's Tag 10 appends the page, its Hint keeps the position of
// the next one).

#include "HistoryChecks.h"
#include "foundation/QueryRateLimit.h"
#include "foundation/ui/ufrmBaseForm.h"

#include <QString>

class IHistoryHost;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class TGridModel;
class TGridView;
struct TCellColors;

class TfrmQueryHisdata : public TfrmBaseForm {
    Q_OBJECT
public:
    static constexpr int kPageRows = 50;
    static constexpr int kFirstPageTag = 0;
    static constexpr int kNextPageTag = 10;
    // The position that asks for the first page.
    static constexpr const char* kFirstPosition = "99999999";

    TfrmQueryHisdata(IHistoryHost& host, QueryRateLimit::Clock clock = &QueryRateLimit::SteadyMilliseconds,
                     QWidget* parent = nullptr);
    ~TfrmQueryHisdata() override;

    void SetTradingDate(int yyyymmdd) { tradingDate_ = yyyymmdd; }
    // The fee column of the deals shows only when the site's first field flag is set.
    void SetShowFareFee(bool show);

    // AdvGridQueryHisEntrust, AdvGridQueryHisBusin, AdvGridQueryHisBank.
    TGridModel& Grid(THistoryKind kind) const;

    // "查询" of a page.
    void Query(THistoryKind kind);
    // Down or Page Down on the last row of the order or deal grid.
    bool QueryNextPage(THistoryKind kind);
    // "数据导出" of a grid: 1 saved, 0 cancelled or failed.
    int Export(THistoryKind kind);


protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool validate(THistoryKind kind);
    void send(THistoryKind kind, const QString& position);
    void cellColors(THistoryKind kind, TGridModel& grid, int row, int pos, TCellColors& colors);

    IHistoryHost& host_;
    QueryRateLimit rate_;
    int tradingDate_ = 0;
    QTabWidget* pgcHisData_;
    QLabel* lbl5_;
    QMenu* pmQueryHis_;
    struct Page {
        QDateEdit* start = nullptr;
        QDateEdit* end = nullptr;
        QPushButton* query = nullptr;
        TGridModel* grid = nullptr;
        TGridView* view = nullptr;
    } pages_[3];
};
