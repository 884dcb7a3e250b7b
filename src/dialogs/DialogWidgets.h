#pragma once
// The date pickers of the account dialogs (the other named controls are uDialogSupport's).

class QDateEdit;
class QWidget;

// A date picker named name, with its calendar, showing "yyyy-MM-dd".
QDateEdit* NewNamedDate(const char* name, QWidget* parent);
