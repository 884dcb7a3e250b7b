#pragma once
// The save dialog of the account dialogs, run through the dialog runner like every modal
// dialog, so that tests choose the file.

#include <QString>
#include <QStringList>

class QWidget;

// The chosen file, or empty when the user cancelled. filter: "*.txt" or "*.csv".
QString AskSaveFileName(QWidget* parent, const QString& proposedName, const QString& filter);

// Writes lines joined by CR LF in code page 936 (uDialogSupport reads them back); false when
// the file cannot be written.
bool SaveLinesGbk(const QString& path, const QStringList& lines);
