/*
 * Shows one contract's depth in a small black grid and keeps its limit prices. SetCode chooses the
 * contract and clears the grid; after that, quotes, re-priced combinations and contract answers
 * are taken only when their code equals m_code, while ShowGridRow relies on its caller for that
 * match. The feeds write the same cells, so the latest one wins, and each leaves untouched what it
 * does not carry. Clicks leave as row numbers, which PriceCell turns back into a price text.
 */
#include "uFrameLevelPrice.h"

#include "TGridModel.h"
#include "TGridView.h"
#include "uPriceFormat.h"

#include "foundation/uTranslation.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A one-pixel line at a fixed place, outside any layout. The parent widget owns it, so callers
// need not keep the pointer.
QFrame* line(QWidget* parent, const char* name, int y, int width) {
    auto* shape = new QFrame(parent);
    shape->setObjectName(QLatin1String(name));
    shape->setStyleSheet(QStringLiteral("background: #800000;"));
    shape->setGeometry(0, y, width, 1);
    return shape;
}

} // namespace

TFrameLevelPrice::TFrameLevelPrice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameLevelPrice"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlLevelPrice"));
    panel->setAutoFillBackground(true);
    // The selector with the object name keeps this background off the child widgets, so the name
    // set above must stay equal to it.
    panel->setStyleSheet(QStringLiteral("#pnlLevelPrice { background: black; }"));
    panel->setFixedWidth(170);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel, 0, Qt::AlignLeft);

    auto* bar = new QWidget(panel);
    bar->setObjectName(QStringLiteral("pnl1"));
    bar->setFixedHeight(24);
    bar->setStyleSheet(QStringLiteral("#pnl1 { background: black; }"));
    m_edtCode = new QLineEdit(bar);
    m_edtCode->setObjectName(QStringLiteral("edtCode"));
    m_edtCode->setReadOnly(true);
    m_edtCode->setFrame(false);
    m_edtCode->setGeometry(2, 1, 166, 21);
    QFont codeFont(QStringLiteral("宋体"));
    codeFont.setPixelSize(15);
    codeFont.setBold(true);
    m_edtCode->setFont(codeFont);
    m_edtCode->setStyleSheet(QStringLiteral("background: black; color: yellow; border: 0px;"));
    line(bar, "shp1", 23, 170);

    m_grid = new TGridModel(QStringLiteral("AdvGrid_LevelPrice"), this);
    QFont cellFont(QStringLiteral("Tahoma"));
    cellFont.setPixelSize(13);
    cellFont.setBold(true);
    std::vector<TGridColumn> columns(3);
    // The widths add up to the panel's fixed 170 pixels; the scroll bars are off, so a wider
    // column would be cut off.
    const int widths[] = {40, 70, 60};
    for (int i = 0; i < 3; ++i) {
        columns[std::size_t(i)].Name = QStringLiteral("Col%1").arg(i);
        columns[std::size_t(i)].Tag = i;
        columns[std::size_t(i)].Width = widths[i];
        columns[std::size_t(i)].Font = cellFont;
        columns[std::size_t(i)].FontColor = Qt::yellow;
        columns[std::size_t(i)].Alignment = (i == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    m_grid->SetColumns(columns);
    m_grid->FixedRows = 0;
    m_grid->SetRowCount(kRows);
    m_grid->Color = Qt::black;
    m_grid->FontColor = Qt::yellow;
    m_grid->ShowGridLines = false;
    m_grid->DefaultRowHeight = 20;
    // The callback captures this, which is sound because the model is a child of this frame and
    // goes with it.
    m_grid->OnGetCellColor = [this](TGridModel& g, int row, int pos, TCellColors& c) {
        AdvGrid_LevelPriceGetCellColor(g, row, pos, c);
    };
    m_view = new TGridView(m_grid, panel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->ApplyLook();
    // The grid has no header row: the view's rows are the grid's.
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit LevelPriceClickCell(index.row());
    });

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
    // The lines between the sell levels, the buy levels and the day's prices.
    line(m_view->viewport(), "shp2", 100, 170);
    line(m_view->viewport(), "shp3", 200, 170);
    // The 24 pixel code bar plus 14 rows of 20 pixels, 304 in all, keeps every row visible without
    // scroll bars.
    setMinimumHeight(24 + kRows * 20);
    // Comes last because it writes labels and dashes into the grid built above.
    Reset();
}

QString TFrameLevelPrice::PriceCell(int row) const {
    if (row < 0 || row >= m_grid->RowCount())
        return {};
    return m_grid->Cell(1, row).trimmed();
}

// Puts the frame back to labels and dashes and drops the limits, so that no price of the former
// contract can be taken for the new one. m_code is left alone.
void TFrameLevelPrice::Reset() {
    FUpLimitPrice = 0;
    FDownLimitPrice = 0;
    m_grid->DoubleBuffered = true;
    m_grid->BeginUpdate();
    const QString sell = TranslateText(QStringLiteral("卖价"), kTransDict, QStringLiteral("卖"));
    const QString buy = TranslateText(QStringLiteral("买价"), kTransDict, QStringLiteral("买"));
    // The sell levels count down and the buy levels up, so that the best prices meet in the
    // middle: i = 0 writes sell 5 in row 0 and buy 1 in row 5, i = 4 writes sell 1 in row 4 and
    // buy 5 in row 9.
    for (int i = 0; i < 5; ++i) {
        m_grid->SetCell(0, i, sell + QString::number(5 - i));
        m_grid->SetCell(0, 5 + i, buy + QString::number(i + 1));
    }
    m_grid->SetCell(0, kLastRow, TranslateText(QStringLiteral("最新"), kTransDict));
    m_grid->SetCell(0, kOpenRow, TranslateText(QStringLiteral("开盘"), kTransDict));
    m_grid->SetCell(0, kSettleRow, TranslateText(QStringLiteral("昨结"), kTransDict));
    const QString dash = QStringLiteral("-");
    for (int row = 0; row < 10; ++row)
        setLevel(row, dash, dash);
    for (int row = kLastRow; row <= kSettleRow; ++row)
        m_grid->SetCell(1, row, dash);
    m_grid->EndUpdate();
}

// The same code again returns early and keeps the prices on show. A new code is stored before the
// reset, so quotes that arrive later are matched against it. Quote codes are trimmed before the
// comparison, so the code given here must have no blanks around it.
void TFrameLevelPrice::SetCode(const QString& code) {
    if (m_edtCode->text() == code)
        return;
    m_edtCode->setText(code);
    m_code = m_edtCode->text();
    Reset();
}

// Writes the price and volume columns only; the label in column 0 stays as Reset wrote it.
void TFrameLevelPrice::setLevel(int row, const QString& price, const QString& volume) {
    m_grid->SetCell(1, row, price);
    m_grid->SetCell(2, row, volume);
}

// A null record or one for another contract is ignored, so the caller may pass on every push
// without filtering.
void TFrameLevelPrice::ShowQuote(const THqRecord* r) {
    if (!r || gbk::fromField(r->Code).trimmed() != m_code)
        return;
    using F = TPriceFormat;
    m_grid->BeginUpdate();
    setLevel(5, F::FormatValue(r->BuyPrice1), F::FormatCount(r->BuyAmount1));
    setLevel(4, F::FormatValue(r->SellPrice1), F::FormatCount(r->SellAmount1));
    // The record holds level 1 in separate fields, so index 0 of the arrays is level 2. It goes to
    // row 6 for buy and row 3 for sell; index 3 is level 5 and goes to rows 9 and 0.
    for (int level = 0; level < 4; ++level) {
        setLevel(6 + level, F::FormatValue(r->BuyLevel[level].Price), F::FormatCount(r->BuyLevel[level].Amount));
        setLevel(3 - level, F::FormatValue(r->SellLevel[level].Price), F::FormatCount(r->SellLevel[level].Amount));
    }
    m_grid->SetCell(1, kLastRow, F::FormatValue(r->CurrentPrice));
    m_grid->SetCell(1, kOpenRow, F::FormatValue(r->OpenPrice));
    m_grid->SetCell(1, kSettleRow, F::FormatValue(r->PreSquarePrice));
    setLimits(r->UpLimitPrice, r->DownLimitPrice);
    m_grid->EndUpdate();
}

// The order panel fills its price from these: a broken push leaves 0, never a wild number.
void TFrameLevelPrice::setLimits(double up, double down) {
    FUpLimitPrice = std::isfinite(up) ? up : 0;
    FDownLimitPrice = std::isfinite(down) ? down : 0;
}

// A combination quote fills only the best buy and sell rows and the limits. The other price rows
// are set to dashes, so that depth or last prices written earlier do not stand beside it.
void TFrameLevelPrice::ShowArbiQuote(const TArbiHqRecord* r) {
    if (!r || gbk::fromField(r->Code).trimmed() != m_code)
        return;
    using F = TPriceFormat;
    const QString dash = QStringLiteral("-");
    m_grid->BeginUpdate();
    setLevel(5, F::FormatValue(r->BuyPrice), F::FormatCount(r->BuyAmount));
    setLevel(4, F::FormatValue(r->SellPrice), F::FormatCount(r->SellAmount));
    for (int row : {0, 1, 2, 3, 6, 7, 8, 9})
        setLevel(row, dash, dash);
    for (int row = kLastRow; row <= kSettleRow; ++row)
        m_grid->SetCell(1, row, dash);
    setLimits(r->UpLimitPrice, r->DownLimitPrice);
    m_grid->EndUpdate();
}

// Copies a row of a price grid at once, without waiting for a push. Row 0 and negative rows are
// ignored. The row's code is not compared with m_code, so the caller must have set the matching
// code first.
void TFrameLevelPrice::ShowGridRow(const TGridModel& grid, int row) {
    if (row <= 0)
        return;
    const auto cell = [&](const char* name) { return grid.CellByName(QLatin1String(name), row); };
    m_grid->BeginUpdate();
    // The combination grid names its best price columns without a level number, and from it the
    // last, open and settlement rows are not written. Levels 2 to 5 are left as they are for both
    // kinds of grid.
    if (grid.Name() == QLatin1String("AdvGridPrice_Arbit")) {
        setLevel(5, cell("BuyPrice"), cell("BuyAmount"));
        setLevel(4, cell("SellPrice"), cell("SellAmount"));
    } else {
        setLevel(5, cell("BuyPrice1"), cell("BuyAmount1"));
        setLevel(4, cell("SellPrice1"), cell("SellAmount1"));
        m_grid->SetCell(1, kLastRow, cell("CurrentPrice"));
        m_grid->SetCell(1, kOpenRow, cell("OpenPrice"));
        m_grid->SetCell(1, kSettleRow, cell("PreSquarePrice"));
    }
    FUpLimitPrice = TPriceFormat::CellNumber(cell("UpLimitPrice"));
    FDownLimitPrice = TPriceFormat::CellNumber(cell("DownLimitPrice"));
    m_grid->EndUpdate();
}

// Replaces level 1 only; deeper levels, day prices and limits stay as they were.
void TFrameLevelPrice::ShowBestPrices(const QString& code, const QString& sellPrice, const QString& sellVolume,
                                      const QString& buyPrice, const QString& buyVolume) {
    if (code != m_code)
        return;
    setLevel(4, sellPrice, sellVolume);
    setLevel(5, buyPrice, buyVolume);
}

void TFrameLevelPrice::ShowContractPrices(const QString& code, const QString& sellPrice, const QString& sellVolume,
                                          const QString& buyPrice, const QString& buyVolume, const QString& last,
                                          const QString& open, const QString& preSettle) {
    if (code != m_code)
        return;
    m_grid->BeginUpdate();
    setLevel(4, sellPrice, sellVolume);
    setLevel(5, buyPrice, buyVolume);
    m_grid->SetCell(1, kLastRow, last);
    m_grid->SetCell(1, kOpenRow, open);
    m_grid->SetCell(1, kSettleRow, preSettle);
    m_grid->EndUpdate();
}

// Colours the last price against the previous settlement: red above, white when equal, green
// below. Other cells, and a last price still shown as a dash, keep the colours they came with.
void TFrameLevelPrice::AdvGrid_LevelPriceGetCellColor(TGridModel& grid, int row, int pos, TCellColors& colors) {
    if (row != kLastRow || (pos != 1 && pos != 2))
        return;
    const QString lastText = grid.Cell(1, kLastRow);
    if (lastText == QLatin1String("-"))
        return;
    // Both prices are compared as whole thousandths, so that equal prices really compare equal and
    // show white.
    const std::int64_t last = TPriceFormat::Thousandths(TPriceFormat::CellNumber(lastText));
    const std::int64_t settle = TPriceFormat::Thousandths(TPriceFormat::CellNumber(grid.Cell(1, kSettleRow)));
    colors.FontColor = settle < last ? QColor(0xFF, 0, 0) : (settle == last ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0xFF, 0));
}
