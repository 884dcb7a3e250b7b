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
class QTableWidget;
class QWidget;

// Controls named as the forms' components, so that tests and the key table find them.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent);
QLineEdit* NamedEdit(const QString& name, QWidget* parent);
// Never the dialog's default button: Enter in a field must not press it.
QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent);
// Centres a window on its screen (forms without the base form's border).
void CentreOnScreen(QWidget* window);

// A read-only list grid with whole-row selection, one header row and these columns (headers,
// widths in pixels; a width of 0 hides the column).
void SetUpListGrid(QTableWidget* grid, const QStringList& headers, const QList<int>& widths);
// Data rows are numbered from 1 below the header: those with an even number get $F5F5F5.
void StripeListGrid(QTableWidget* grid);
// Fills the grid with one row per line, the line's fields split at separator (missing fields
// empty), then stripes it.
void FillListGrid(QTableWidget* grid, const QStringList& lines, QChar separator);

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
