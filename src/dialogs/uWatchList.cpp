/*
 * Holds the two sides of a watch list choice: the entries an exchange offers and the lines already
 * chosen. A chosen line is the available text plus "|F" and the exchange number; SelectedTexts
 * cuts it back to the available form so that FillAvailable can leave out what is chosen.
 * FillAvailable also records the exchange that the moves to the right append, so it must run
 * before them. Moves change memory only, until Save writes the selection.
 */
#include "uWatchList.h"

#include "comm/uContractList.h"
#include "uDialogSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TWatchList::TWatchList(TWatchListMode mode, QString accountFolder, QStringList contractLines)
    : mode_(mode), accountFolder_(std::move(accountFolder)), contractLines_(std::move(contractLines)) {}

QString TWatchList::FileName(TWatchListMode mode) {
    return mode == TWatchListMode::Contracts ? QStringLiteral("SelectPriceCode.ini")
                                             : QStringLiteral("SelectArbiPriceCode.ini");
}

QString TWatchList::FilePath() const {
    return QDir(accountFolder_).filePath(FileName(mode_));
}

QStringList TWatchList::ReadList(const QString& accountFolder, TWatchListMode mode) {
    return ReadGbkLines(QDir(accountFolder).filePath(FileName(mode))).value_or(QStringList());
}

void TWatchList::Load() {
    selection_ = ReadList(accountFolder_, mode_);
}

bool TWatchList::Save(QString* error) const {
    return ContractList::saveLines(FilePath(), selection_, error);
}

// With contracts "A|B|F1" becomes "A|B"; in the other mode "A|F1" becomes "A". QStringList::value
// gives an empty text for a missing field, so a short line does no harm here.
QStringList TWatchList::SelectedTexts() const {
    QStringList texts;
    for (const QString& line : selection_) {
        const QStringList fields = line.split(u'|');
        texts << (mode_ == TWatchListMode::Contracts ? fields.value(0) + u'|' + fields.value(1) : fields.value(0));
    }
    return texts;
}

void TWatchList::FillAvailable(int exchangeNo) {
    exchange_ = exchangeNo;
    available_.clear();
    // Contract lines name their exchange in this form, so number 3 is compared as "F3".
    const QString exchange = QStringLiteral("F") + QString::number(exchangeNo);
    const QStringList shown = SelectedTexts();
    QStringList source;
    if (mode_ == TWatchListMode::Contracts) {
        for (const QString& line : contractLines_) {
            const QStringList fields = line.split(u',');
            // The size test covers kName only, so the other two indexes used here must not be
            // larger.
            if (fields.size() > ContractList::kName && fields[ContractList::kExchType] == exchange)
                source << fields[ContractList::kContractCode] + u'|' + fields[ContractList::kName];
        }
    } else {
        const QString path = ContractList::arbiContractsPath(accountFolder_, exchange);
        if (const std::optional<QStringList> lines = ReadGbkLines(path)) {
            for (const QString& line : *lines)
                source << line.section(u'|', 0, 0);
        } else if (!path.isEmpty()) {
            // Asked once: a file that stays empty (no answer) asks nothing again.
            QFile(path).open(QIODevice::WriteOnly);
            // This call goes on with an empty source; entries that reach the file later appear
            // only when it is read again.
            if (request_)
                request_(exchangeNo);
        }
    }
    for (const QString& text : std::as_const(source)) {
        // Compares the whole text, so a contract whose name has changed since it was chosen is
        // offered again.
        if (!text.isEmpty() && !shown.contains(text))
            available_ << text;
    }
    if (sorted_)
        available_.sort();
}

// The exchange is the one last filled, which is where the available texts came from.
void TWatchList::appendToSelection(const QString& availableText) {
    selection_ << availableText + QStringLiteral("|F") + QString::number(exchange_);
}

TWatchListVerdict TWatchList::MoveRight(int availableIndex) {
    if (availableIndex < 0 || availableIndex >= available_.size())
        return TWatchListVerdict::NothingSelected;
    // Taking the entry out of available_ is enough; the list need not be filled again, and the
    // rest keeps its order.
    appendToSelection(available_.takeAt(availableIndex));
    return TWatchListVerdict::Done;
}

void TWatchList::MoveAllRight() {
    for (const QString& text : std::as_const(available_))
        appendToSelection(text);
    // Cleared only after the loop, which reads from this list.
    available_.clear();
}

TWatchListVerdict TWatchList::MoveLeft(int selectedIndex) {
    if (selectedIndex < 0 || selectedIndex >= selection_.size())
        return TWatchListVerdict::NothingSelected;
    // The line must be gone before the refresh, because FillAvailable leaves out whatever is still
    // in selection_.
    selection_.removeAt(selectedIndex);
    RefreshAvailable();
    return TWatchListVerdict::Done;
}

void TWatchList::MoveAllLeft() {
    selection_.clear();
    // Set before the refresh, because FillAvailable reads it when deciding whether to sort.
    sorted_ = true;
    RefreshAvailable();
}

TWatchListVerdict TWatchList::MoveUp(int selectedIndex) {
    // The range test comes first, so index 0 of an empty list reports NoRecordChosen, not
    // AlreadyFirst.
    if (selectedIndex < 0 || selectedIndex >= selection_.size())
        return TWatchListVerdict::NoRecordChosen;
    if (selectedIndex == 0)
        return TWatchListVerdict::AlreadyFirst;
    selection_.swapItemsAt(selectedIndex, selectedIndex - 1);
    return TWatchListVerdict::Done;
}

TWatchListVerdict TWatchList::MoveDown(int selectedIndex) {
    // On an empty list size() - 1 is -1, so an index of -1 would pass for the last line if this
    // test did not come first.
    if (selectedIndex < 0 || selectedIndex >= selection_.size())
        return TWatchListVerdict::NoRecordChosen;
    if (selectedIndex == selection_.size() - 1)
        return TWatchListVerdict::AlreadyLast;
    selection_.swapItemsAt(selectedIndex, selectedIndex + 1);
    return TWatchListVerdict::Done;
}
