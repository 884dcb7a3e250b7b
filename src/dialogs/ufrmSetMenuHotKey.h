#pragma once
// The menu shortcut editor over TMenuHotkeyEditor. Made for one modal use; whatever way it
// closes, the main window then writes every shortcut to the account's menuhotkeycfg.xml
// (TWidgetToolKit::SaveMenuHotkeys).

#include "foundation/ui/ufrmBaseForm.h"
#include "uMenuHotkeyEditor.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class TGridView;

class TfrmSetMenuHotKey : public TfrmBaseForm {
    Q_OBJECT
public:
    TfrmSetMenuHotKey(QToolBar* toolBar, const QList<QAction*>& actionList, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listMenu();
    void chooseRow(int row);
    void update();

    TMenuHotkeyEditor editor_;
    QString pending_;
    QListWidget* lstMenuList_;
    TGridView* AdvGridShortCut_;
    QLineEdit* edtMenuName_;
    QLineEdit* edtShortCut_;
    QPushButton* btnModify_;
    QPushButton* btnExit_;
};
