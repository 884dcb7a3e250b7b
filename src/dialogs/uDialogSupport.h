#pragma once
// What the dialogs share: list grids with their striped rows, the topmost band that follows
// the main window's "总在最前", and the plain GBK line files some of them keep.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QObject;
class TGridModel;
class TGridView;
class QWidget;

// Controls named as the forms' components, so that tests and the key table find them.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent);
QLineEdit* NamedEdit(const QString& name, QWidget* parent);
// Never the dialog's default button: Enter in a field must not press it.
QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent);
// Centres a window on its screen (forms without the base form's border).
void CentreOnScreen(QWidget* window);

// A read-only list grid of the dialogs: one header row, these columns (headers, widths in
// pixels; 0 hides a column), data rows from 1 whose even-numbered ones get $F5F5F5, the
// current row marked. The view carries name as its object name; the model is its child.
TGridView* MakeListGrid(const QString& name, const QStringList& headers, const QList<int>& widths,
                        QWidget* parent);
// Fills the grid with one row per line, the line's fields split at separator (missing fields
// empty); no lines leave the one empty data row the grid always has.
void FillListGrid(TGridModel& grid, const QStringList& lines, QChar separator);

// The opener calls it before showing a dialog: the dialog stays above all windows exactly
// when the main window's "总在最前" is ticked.
void ApplyTopmostBand(QWidget* window, bool mainWindowOnTop);

// Enter and the arrow keys Up and Down move the focus between these fields, as in every
// entry form of the client; the filter belongs to owner.
void InstallFieldNavigation(QObject* owner, const QList<QWidget*>& fields);
// The field takes digits only (Backspace and Enter still work).
void AcceptDigitsOnly(QLineEdit* field);

// The lines of a plain text file in code page 936, CR LF (or LF) separated, without the empty
// piece after the last line break; none when the file does not exist or cannot be read.
std::optional<QStringList> ReadGbkLines(const QString& path);
// The same from the file's bytes.
QStringList ParseGbkLines(QByteArrayView bytes);
