#pragma once
// The parts the order dialogs are built of: named order boxes with their labels in a grid,
// and the OK/cancel row under them.

#include <QString>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace OrderDialogParts {

QLineEdit* orderEdit(QWidget* parent, const char* name, bool readOnly);
// A named label for field at (row, pair col) of grid: label in column 2*col, field beside it.
void addLabelled(QGridLayout* grid, int row, int col, const char* labelName, const QString& caption,
                 QWidget* field);
// "btnOK" and "btnCancel" right-aligned under root; cancel rejects the dialog. Gives OK.
QPushButton* addButtonRow(QDialog* dialog, QBoxLayout* root, const QString& okText, const QString& cancelText);

} // namespace OrderDialogParts
