/*
 * Asks for a target file and writes text lines to it, reporting cancellation as an empty name and
 * failure as false.
 */
#include "SaveFileQuestion.h"

#include "foundation/ui/DialogRunner.h"
#include "platform/Gbk.h"

#include <QFileDialog>
#include <QSaveFile>

QString AskSaveFileName(QWidget* parent, const QString& proposedName, const QString& filter) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // Qt's own dialog is used in place of the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(proposedName);
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

bool SaveLinesGbk(const QString& path, const QStringList& lines) {
    // QSaveFile replaces the target only on commit, which also fails after a write error, so an
    // existing file survives a failed save.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(gbk::encode(lines.join(QStringLiteral("\r\n"))));
    return file.commit();
}
