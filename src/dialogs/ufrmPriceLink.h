#pragma once
// Quote linking and its per-contract order defaults. The list is kept in DefaultAmount.csv and
// written after each change; the switch is MyTrade.ini [PriceLink] UsePriceLink, written only
// on OK. After the dialog closes the main window reads UsePriceLink again and, when
// DefaultAmount.csv exists, reloads its defaults (PriceLink::TDefaultAmountList), and tells
// the first loaded module plug-in (function -2003).

#include "foundation/ui/ufrmBaseForm.h"
#include "uPriceLinkDefaults.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class TGridView;

class TfrmPriceLink : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmPriceLink(QWidget* parent = nullptr);

    // The account's folder, which holds MyTrade.ini and DefaultAmount.csv.
    void SetAccountDir(const QString& folder);

    void LoadPriceLinks();
    const QStringList& Lines() const { return list_.Lines(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void enableButtons();
    void addEntry();
    void modifyEntry();
    void deleteEntry();
    void fillGrid();
    void reportSaveFailure(bool saved, const QString& error);
    void saveAndClose();

    QString accountFolder_;
    PriceLink::TDefaultAmountList list_{QString()};
    QCheckBox* chkUsePriceLinkEntrust_;
    QGroupBox* grpDefaultAmount_;
    TGridView* AdvGrid_DefaultAmount_;
    QPushButton* btnNew_;
    QPushButton* btnModify_;
    QPushButton* btnDelete_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
