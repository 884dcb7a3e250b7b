#pragma once
// The named controls of the account dialogs (every text control carries the object name
// the key table translates it by) and their field navigation.

#include <QList>

class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

QLabel* NewNamedLabel(const char* name, const char* text, QWidget* parent);
// A button that is never a default button: Enter belongs to the fields.
QPushButton* NewNamedButton(const char* name, const char* text, QWidget* parent);
// A date picker with its calendar, showing "yyyy-MM-dd".
QDateEdit* NewNamedDate(const char* name, QWidget* parent);

// Enter and the Up/Down arrows (and Left/Right with leftRight) move the focus between the
// fields, as the toolkit's navigation does.
void InstallFieldNavigation(const QList<QWidget*>& fields, bool leftRight = false);
