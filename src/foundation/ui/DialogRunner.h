#pragma once
// Every custom modal dialog of the program is opened through one dialog runner, as every
// message box goes through the prompt service: tests install a runner that fills the dialog's
// fields and presses its buttons instead of entering a nested event loop.

#include <QList>
#include <QString>

#include <functional>

class QDialog;

class DialogRunner {
public:
    virtual ~DialogRunner() = default;

    // Shows dialog modally; gives QDialog::Accepted or QDialog::Rejected (or the code the
    // dialog ended with through done()).
    virtual int run(QDialog& dialog) = 0;

    // The program's runner; one that calls exec() unless tests installed another.
    static DialogRunner& instance();
    // Installs runner (not owned) as the program's; nullptr restores the default.
    static void setInstance(DialogRunner* runner);
};

class ExecDialogRunner : public DialogRunner {
public:
    int run(QDialog& dialog) override;
};

// Runs each dialog by the next step queued for it: the dialog is shown (not modal), the step
// sets fields and clicks buttons as a user would, and the dialog's result is given back. A
// dialog with no step queued is closed as rejected. Every dialog run is recorded by objectName.
class ScriptedDialogRunner : public DialogRunner {
public:
    using Step = std::function<void(QDialog&)>;

    ScriptedDialogRunner();           // installs itself as the program's runner
    ~ScriptedDialogRunner() override; // and uninstalls

    // Queues step for the next dialog whose objectName is name (empty: any dialog).
    void expect(const QString& name, Step step);
    const QStringList& ran() const { return ran_; }
    // Steps queued and not used yet.
    int pending() const { return int(steps_.size()); }

    int run(QDialog& dialog) override;

private:
    struct Queued {
        QString name;
        Step step;
    };
    QList<Queued> steps_;
    QStringList ran_;
};
