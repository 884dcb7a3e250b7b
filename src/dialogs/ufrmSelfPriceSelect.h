#pragma once
// The watch-list editor over TWatchList: the contracts (or combinations) of one exchange on
// the left, the chosen ones in the user's order on the right. OK replaces the list file; the
// main window then reloads the personal (or combination) price page from it. Made for one use.

#include "foundation/ui/ufrmBaseForm.h"
#include "uWatchList.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class TfrmSelfPriceSelect : public TfrmBaseForm {
    Q_OBJECT
public:
    // contractLines: the main window's contract list lines (mode Contracts).
    TfrmSelfPriceSelect(TWatchListMode mode, const QString& accountFolder, const QStringList& contractLines = {},
                        QWidget* parent = nullptr);

    // The main window's request of an exchange's combination codes (1533).
    void SetCombinationRequest(TWatchList::CombinationRequest request);
    // The combination codes of an exchange have arrived: offer them.
    void RefreshAvailableContracts();

    const TWatchList& List() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillAvailable();
    void fillSelected(int current = -1);
    bool tell(TWatchListVerdict verdict);
    void toRight();
    void allToRight();
    void toLeft();
    void allToLeft();
    void moveUpDown(bool up);
    void saveAndClose();

    TWatchList list_;
    QComboBox* cbbExch_;
    QListWidget* lstAll_;
    QListWidget* lstSelect_;
};
