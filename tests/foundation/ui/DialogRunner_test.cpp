/*
 * Checks that dialogs can be driven by prepared steps instead of a user. A ScriptedDialogRunner
 * takes the place of DialogRunner::instance() while it lives; run() picks the step registered for
 * the dialog's object name, lets it act and returns the dialog's result.
 */
#include "foundation/ui/DialogRunner.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

struct NamedDialog : QDialog {
    explicit NamedDialog(const QString& name) {
        setObjectName(name);
        auto* edit = new QLineEdit(this);
        edit->setObjectName("edtValue");
    }
};

TEST(DialogRunner, ScriptedStepsFillFieldsAndAnswerByName) {
    ScriptedDialogRunner runner;
    // Registered in the opposite order to the runs below, so steps must be matched by name and not
    // by position.
    runner.expect("frmSecond", [](QDialog& d) { d.reject(); });
    runner.expect("frmFirst", [](QDialog& d) {
        d.findChild<QLineEdit*>("edtValue")->setText("42");
        d.accept();
    });

    NamedDialog first("frmFirst");
    EXPECT_EQ(DialogRunner::instance().run(first), QDialog::Accepted);
    EXPECT_EQ(first.findChild<QLineEdit*>("edtValue")->text(), "42");
    EXPECT_FALSE(first.isVisible());

    NamedDialog second("frmSecond");
    EXPECT_EQ(DialogRunner::instance().run(second), QDialog::Rejected);
    EXPECT_EQ(runner.ran(), (QStringList{"frmFirst", "frmSecond"}));
    EXPECT_EQ(runner.pending(), 0);
}

TEST(DialogRunner, DialogWithoutStepIsClosedAsRejectedEvenAfterAnEarlierAccept) {
    ScriptedDialogRunner runner;
    NamedDialog dialog("frmAny");
    // An empty name matches any dialog. The step is used up by the first run, so the second must
    // not return the Accepted left from before.
    runner.expect("", [](QDialog& d) { d.accept(); });
    EXPECT_EQ(runner.run(dialog), QDialog::Accepted);
    EXPECT_EQ(runner.run(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogRunner, ScriptedRunnerUninstallsItself) {
    {
        ScriptedDialogRunner runner;
        EXPECT_EQ(&DialogRunner::instance(), &runner);
    }
    EXPECT_NE(dynamic_cast<ExecDialogRunner*>(&DialogRunner::instance()), nullptr);
}

} // namespace
