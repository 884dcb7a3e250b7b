/*
 * Edits one row of a grid: the constructor copies the row's cells into the fields, and OK writes
 * side, open/close, price and amount back. Cells hold translated words, so both directions compare
 * against the same dictionary texts and trim the blanks that the grid puts before some of them.
 * btnOkClick checks both numbers before it touches the grid, so a refused or cancelled edit leaves
 * the row as it was. The grid is held by reference and the row by its number, and both must stay
 * valid while the dialog runs.
 */
#include "ufrmPreMody.h"

#include "TGridModel.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "uDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

namespace {

// Gives the word as the grid cells and combo items show it. Comparing a cell with the bare Chinese
// word would fail under another language.
QString dict(const char* word) {
    return TranslateText(QString::fromUtf8(word), kTransDict);
}

// The whole text as a number, or nothing: "12a" or "" never read as 12 or 0.
std::optional<double> parseNumber(const QString& text) {
    // Characters outside Latin-1 turn into question marks here, so full-width digits fail the
    // parse instead of being read in part.
    const QByteArray bytes = text.trimmed().toLatin1();
    double value = 0;
    const auto r = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // from_chars stops quietly at the first character it cannot use, hence the test that it
    // reached the end. The finite test is needed because it also accepts "inf" and "nan".
    if (bytes.isEmpty() || r.ec != std::errc() || r.ptr != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Same rule as parseNumber, for whole numbers: "1.5" is refused because ".5" stays unread, and a
// value too large for long long comes back as an error.
std::optional<long long> parseWhole(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    long long value = 0;
    const auto r = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (bytes.isEmpty() || r.ec != std::errc() || r.ptr != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

QString shortestText(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

} // namespace

TfrmPreMody::TfrmPreMody(TGridModel& grid, int row, const QString& exchange, bool openDropTodayAndHis,
                         QWidget* parent)
    : TfrmBaseForm(parent), grid_(grid), row_(row) {
    setObjectName(QStringLiteral("frmPreMody"));
    setWindowTitle(QStringLiteral("修改"));
    edtEntrustCode_ = NamedEdit("edtEntrustCode", this);
    edtFutuAccount_ = NamedEdit("edtFutuAccount", this);
    edtEntrustCode_->setReadOnly(true);
    edtFutuAccount_->setReadOnly(true);
    chkHedge_ = new QCheckBox(QStringLiteral("套保"), this);
    chkHedge_->setObjectName(QStringLiteral("chkHedge"));
    // Hedge, contract and account are for display only; btnOkClick does not write them back.
    chkHedge_->setEnabled(false);
    cbbEntrustBS_ = new QComboBox(this);
    cbbEntrustBS_->setObjectName(QStringLiteral("cbbEntrustBS"));
    cbbEntrustKP_ = new QComboBox(this);
    cbbEntrustKP_->setObjectName(QStringLiteral("cbbEntrustKP"));
    edtEntrustPrice_ = NamedEdit("edtEntrustPrice", this);
    edtEntrustAmount_ = NamedEdit("edtEntrustAmount", this);
    // Limits the characters, not the form: "1.2.3" can still be typed and is refused by
    // parseNumber on OK.
    edtEntrustPrice_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtEntrustPrice_));
    AcceptDigitsOnly(edtEntrustAmount_);
    btnOk_ = NamedButton("btnOk", QStringLiteral("确定"), this);
    btnCancel_ = NamedButton("btnCancel", QStringLiteral("取消"), this);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->addWidget(NamedLabel("lblEntrustCode", QStringLiteral("合约代码"), this), 0, 0, Qt::AlignRight);
    fields->addWidget(edtEntrustCode_, 0, 1);
    fields->addWidget(NamedLabel("lblFutuAccount", QStringLiteral("交易编码"), this), 1, 0, Qt::AlignRight);
    auto* account = new QHBoxLayout;
    account->addWidget(edtFutuAccount_, 1);
    account->addWidget(chkHedge_);
    fields->addLayout(account, 1, 1);
    fields->addWidget(NamedLabel("lblEntrustBS", QStringLiteral("买卖"), this), 2, 0, Qt::AlignRight);
    fields->addWidget(cbbEntrustBS_, 2, 1);
    fields->addWidget(NamedLabel("lblEntrustKP", QStringLiteral("开平"), this), 3, 0, Qt::AlignRight);
    fields->addWidget(cbbEntrustKP_, 3, 1);
    fields->addWidget(NamedLabel("lblEntrustPrice", QStringLiteral("价格"), this), 4, 0, Qt::AlignRight);
    fields->addWidget(edtEntrustPrice_, 4, 1);
    fields->addWidget(NamedLabel("lblEntrustAmount", QStringLiteral("手数"), this), 5, 0, Qt::AlignRight);
    fields->addWidget(edtEntrustAmount_, 5, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(280, 250);

    // Runs before the row's texts are filled in, so the form translation works on the fixed
    // captions and not on order data.
    TranslateForm(this, QStringLiteral("SQuillmark"));
    setWindowTitle(TranslateText(QStringLiteral("修改"), kTransDict));

    // Every comparison with the row's texts is trimmed: the grid shows " 卖出", " 平仓" and
    // " 平今仓" with a leading blank, and an untrimmed compare turned a close into an open.
    const auto cell = [&](const char* name) { return grid_.CellByName(QString::fromLatin1(name), row_).trimmed(); };
    edtEntrustCode_->setText(cell("ContractCode"));
    edtFutuAccount_->setText(cell("FutuAccount"));
    // Every text other than the speculation word ticks the box, an empty cell included.
    chkHedge_->setChecked(cell("Hedge") != dict("投机"));
    cbbEntrustBS_->addItems({dict("买入"), dict("卖出")});
    // The item order matters: index 0 is buy, and colourSide picks its colour by that index.
    cbbEntrustBS_->setCurrentIndex(cell("EntrustBS") == dict("买入") ? 0 : 1);
    const QString kp = cell("EntrustKP");
    cbbEntrustKP_->addItems({dict("开仓"), dict("平仓")});
    cbbEntrustKP_->setCurrentIndex(kp == dict("平仓") ? 1 : 0);
    // The close-today item is offered only on this exchange and takes index 2, after open and
    // close.
    if (exchange.trimmed() == QLatin1String("F3")) {
        cbbEntrustKP_->addItem(dict("平今仓"));
        if (kp == dict("平今仓"))
            cbbEntrustKP_->setCurrentIndex(2);
        if (openDropTodayAndHis) {
            // The word is cut out of a numbered text: dropping two characters turns "6 平今+平仓" into
            // "平今+平仓". A translation has to keep a prefix of the same length.
            const QString combined = TranslateText(QStringLiteral("6 平今+平仓"), kTransMsg).mid(2).trimmed();
            cbbEntrustKP_->addItem(combined);
            if (kp == combined)
                cbbEntrustKP_->setCurrentIndex(cbbEntrustKP_->count() - 1);
        }
    }
    edtEntrustPrice_->setText(cell("EntrustPrice"));
    edtEntrustAmount_->setText(cell("EntrustAmount"));
    // Called by hand because the signal is connected only below, so choosing the row's side above
    // has coloured nothing yet.
    colourSide();

    InstallFieldNavigation(this, {cbbEntrustBS_, edtEntrustPrice_, edtEntrustAmount_});
    connect(cbbEntrustBS_, &QComboBox::currentIndexChanged, this, &TfrmPreMody::colourSide);
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        if (btnOkClick())
            accept();
    });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog lives on the stack for the length of the run. On true the new texts are already in
// the grid row and the caller only has to store them.
bool TfrmPreMody::EditRow(TGridModel& grid, int row, const QString& exchange, bool openDropTodayAndHis,
                          QWidget* parent) {
    TfrmPreMody dialog(grid, row, exchange, openDropTodayAndHis, parent);
    return DialogRunner::instance().run(dialog) == QDialog::Accepted;
}

void TfrmPreMody::colourSide() {
    // Maroon for buy, green for sell, as the order panel shows the sides.
    cbbEntrustBS_->setStyleSheet(cbbEntrustBS_->currentIndex() == 0 ? QStringLiteral("color: #800000")
                                                                     : QStringLiteral("color: #008000"));
}

// Works in two stages: first both numbers are parsed, then the four cells are written. Keep every
// check ahead of the first SetCellByName, or a refusal would leave a half-changed row.
bool TfrmPreMody::btnOkClick() {
    PromptService& prompts = PromptService::instance();
    const std::optional<double> price = parseNumber(edtEntrustPrice_->text());
    if (!price) {
        prompts.warning(TranslateText(QStringLiteral("请输入合法的价格"), kTransMsg), QStringLiteral("操作提示"));
        edtEntrustPrice_->setFocus();
        return false;
    }
    // The box takes the text of the parsed value, which is also what goes into the grid: "007.50"
    // turns into "7.5". This happens even if the amount is refused afterwards.
    edtEntrustPrice_->setText(shortestText(*price));
    const std::optional<long long> amount = parseWhole(edtEntrustAmount_->text());
    // Zero passes the parse and is stopped here.
    if (!amount || *amount <= 0) {
        prompts.warning(TranslateText(QStringLiteral("请输入合法的手数"), kTransMsg), QStringLiteral("操作提示"));
        edtEntrustAmount_->setFocus();
        return false;
    }
    edtEntrustAmount_->setText(QString::number(*amount));

    // The row keeps the grid's own look: a blank before the sell side and the closes.
    const QString side = cbbEntrustBS_->currentText();
    const QString direction = cbbEntrustKP_->currentText();
    const bool blankSide = side.trimmed() == dict("卖出");
    // Only the plain close and close-today get the blank; open and the combined close are written
    // as the combo shows them. The constructor trims what it reads, so the blank survives repeated
    // edits without doubling.
    const bool blankDirection = direction.trimmed() == dict("平仓") || direction.trimmed() == dict("平今仓");
    grid_.SetCellByName(QStringLiteral("EntrustBS"), row_, blankSide ? u' ' + side.trimmed() : side);
    grid_.SetCellByName(QStringLiteral("EntrustKP"), row_, blankDirection ? u' ' + direction.trimmed() : direction);
    grid_.SetCellByName(QStringLiteral("EntrustPrice"), row_, edtEntrustPrice_->text());
    grid_.SetCellByName(QStringLiteral("EntrustAmount"), row_, edtEntrustAmount_->text());
    return true;
}
