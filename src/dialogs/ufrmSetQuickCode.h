#pragma once
// The quick codes of one kind (contracts "快捷合约" or products "快捷品种"): the used keys
// with their entries, and adding, changing and deleting entries. Each change is written at
// once; the main window hands the lists to the plug-ins after the window closes.

#include "ufrmSetHotkey.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class TGridModel;
class TGridView;

class TfrmSetQuickCode : public QDialog {
public:
    explicit TfrmSetQuickCode(const TQuickCodeSetup& setup, QWidget* parent = nullptr);

    void btnAddClick();
    void btnModyClick();
    void btnDelClick();

private:
    void FillGrid();
    // The key of the selected data row; none without one.
    QChar selectedKey() const;

    TQuickCodeSetup setup_;
    TGridModel* grid_ = nullptr;
    TGridView* AdvGridQuick_ = nullptr;
    QGroupBox* gbSet_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnDel_ = nullptr;
    QPushButton* btnMody_ = nullptr;
    QLabel* lblHint_ = nullptr;
};
