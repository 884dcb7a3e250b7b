/*
 * Hands every dialog to one replaceable runner: instance() gives the installed one, or a static
 * fallback that calls exec(). The scripted runner installs itself when constructed, then shows
 * each dialog without blocking and applies the first queued step that fits.
 */
#include "DialogRunner.h"

#include <QDialog>

namespace {

DialogRunner*& installed() {
    static DialogRunner* runner = nullptr;
    return runner;
}

} // namespace

DialogRunner& DialogRunner::instance() {
    static ExecDialogRunner fallback;
    DialogRunner* runner = installed();
    return runner ? *runner : fallback;
}

void DialogRunner::setInstance(DialogRunner* runner) {
    installed() = runner;
}

int ExecDialogRunner::run(QDialog& dialog) {
    return dialog.exec();
}

ScriptedDialogRunner::ScriptedDialogRunner() {
    DialogRunner::setInstance(this);
}

ScriptedDialogRunner::~ScriptedDialogRunner() {
    // A runner installed later stays in place. Otherwise the default returns, not the runner that
    // was installed before this one.
    if (&DialogRunner::instance() == this)
        DialogRunner::setInstance(nullptr);
}

void ScriptedDialogRunner::expect(const QString& name, Step step) {
    steps_.append({name, std::move(step)});
}

int ScriptedDialogRunner::run(QDialog& dialog) {
    ran_.append(dialog.objectName());
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // Queue order decides: an unnamed step queued early takes a dialog that a later named step
    // would also fit.
    for (qsizetype i = 0; i < steps_.size(); ++i) {
        if (!steps_[i].name.isEmpty() && steps_[i].name != dialog.objectName())
            continue;
        // Taken out of the queue before it is called, so a step that opens another dialog, and so
        // re-enters run(), is not picked twice.
        Step step = std::move(steps_[i].step);
        steps_.removeAt(i);
        step(dialog);
        break;
    }
    // A step that pressed OK or Cancel has hidden the dialog already; anything else closes it
    // the way the window's close box would.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}
