#pragma once
// The two watch lists of the account folder, and the editing of one of them. Plain text,
// code page 936, one entry per line, CR LF, in display order (not INI files, whatever their
// extension says):
//   SelectPriceCode.ini       single contracts: code|name|exchange ("F1".."F4")
//   SelectArbiPriceCode.ini   combinations:     combination code|exchange
// The available side comes from the contract list (mode 0) or from the exchange's
// combination file F<n>AC.dat (mode 1), which is asked from the server (1533) when missing.

#include <QString>
#include <QStringList>
#include <functional>

enum class TWatchListMode { Contracts = 0, Combinations = 1 };

enum class TWatchListVerdict {
    Done,
    NothingSelected, // "请选择合约！"
    NoRecordChosen,  // "请先选择一条合约记录！"
    AlreadyFirst,    // "该条记录已经是第一条记录！"
    AlreadyLast,     // "该条记录已经是最后一条记录！"
};

class TWatchList {
public:
    // Asks the server for the combination codes of exchange 1..4 (the main window sends 1533;
    // its answer writes F<n>AC.dat and calls the editor's RefreshAvailableContracts).
    using CombinationRequest = std::function<void(int exchangeNo)>;

    TWatchList(TWatchListMode mode, QString accountFolder, QStringList contractLines = {});

    static QString FileName(TWatchListMode mode);
    QString FilePath() const;
    // The lines of a list file; empty when it is missing.
    static QStringList ReadList(const QString& accountFolder, TWatchListMode mode);

    void SetCombinationRequest(CombinationRequest request) { request_ = std::move(request); }

    // The selection from the list file (empty when there is none).
    void Load();
    // Replaces the file with the selection; false with the reason in error.
    bool Save(QString* error = nullptr) const;

    TWatchListMode Mode() const { return mode_; }
    int Exchange() const { return exchange_; }
    const QStringList& Selection() const { return selection_; }
    // What the right list shows: code|name (mode 0), the combination code (mode 1).
    QStringList SelectedTexts() const;
    // What the left list shows for the current exchange, not on the right already.
    const QStringList& Available() const { return available_; }

    // Offers the contracts of exchange F<n> (1..4).
    void FillAvailable(int exchangeNo);
    void RefreshAvailable() { FillAvailable(exchange_); }

    // Indexes into Available() and SelectedTexts(); -1 for none chosen.
    TWatchListVerdict MoveRight(int availableIndex);
    void MoveAllRight();
    TWatchListVerdict MoveLeft(int selectedIndex);
    // From now on the left side is offered sorted.
    void MoveAllLeft();
    TWatchListVerdict MoveUp(int selectedIndex);
    TWatchListVerdict MoveDown(int selectedIndex);

private:
    void appendToSelection(const QString& availableText);

    TWatchListMode mode_;
    QString accountFolder_;
    QStringList contractLines_;
    CombinationRequest request_;
    QStringList selection_;
    QStringList available_;
    int exchange_ = 1;
    bool sorted_ = false;
};
