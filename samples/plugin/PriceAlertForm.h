#pragma once
// The sample's page in the client's condition tab: who is logged in, how many contracts the
// client knows, the last quote of every contract that arrived, the order and deal returns,
// and the price alerts. An alert watches one contract's last price; when the price reaches
// it, the form tells the client (hint line, row selected) and drops the alert.

#include "QuillmarkPlugin.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

// A price as an exact count of ten-thousandths, so that prices compare without rounding.
using TPriceUnits = long long;
inline constexpr TPriceUnits kUnitsPerPrice = 10000;
// A plain decimal text ("6350", "6350.5"), at most four decimals; none for anything else.
std::optional<TPriceUnits> ParsePrice(const QString& text);
// A pushed price in ten-thousandths.
TPriceUnits PriceUnits(double price);
// A price as text with as many decimals as the contract shows (0 to 4).
QString FormatPrice(double price, int decimals);

struct TPriceAlert {
    QString Code;
    bool Above = true; // reached when the last price is at or above Price, else at or below
    TPriceUnits Price = 0;
    QString Text; // as the list shows it
};

// What the form asks of the client. Each is set by the plug-in's exports.
struct TPriceAlertCalls {
    std::function<void(const QString& code)> Subscribe;
    std::function<void(const QString& code)> SelectCode;
    std::function<void(const QString& text)> Hint;
};

class TPriceAlertForm : public QWidget {
public:
    TPriceAlertForm(QWidget* parent, TPriceAlertCalls calls);

    void SetAccount(const QString& fundAccount);
    // The client's contract list: the form keeps the address and reads it when it shows it.
    void SetContractList(const TPluginTextList* lines);
    void QuoteArrived(const THqRecord& quote);
    void OrderReturnArrived(const TEntrustReturn& order);
    void DealReturnArrived(const TBusinessReturn& deal);
    void TradeLinkChanged(bool lost);

    // Adds an alert as if typed into the form; false (and nothing added) for a bad entry.
    bool AddAlert(const QString& code, bool above, const QString& price);

private:
    void addAlertFromFields();
    void showContractCount();
    int decimalsOf(const QString& code) const;
    void checkAlerts(const QString& code, TPriceUnits last, double lastPrice);
    void showAlerts();

    TPriceAlertCalls calls_;
    const TPluginTextList* contracts_ = nullptr;
    std::vector<TPriceAlert> alerts_;
    QLabel* account_;
    QLabel* contractCount_;
    QLabel* link_;
    QTableWidget* quotes_;
    QListWidget* returns_;
    QLineEdit* alertCode_;
    QComboBox* alertDirection_;
    QLineEdit* alertPrice_;
    QListWidget* alertList_;
    QLabel* alertError_;
};

// GBK bytes of a fixed-width record member or a NUL-terminated text, as a QString.
QString FromGbk(const char* bytes, std::size_t width);
