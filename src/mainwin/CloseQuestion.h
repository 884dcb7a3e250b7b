#pragma once
// The questions before the main window closes: the exit question, and the restart to
// choose another site. No question is asked before the post-login steps are done, nor
// when the program restarts itself.

#include <QString>
#include <QStringList>
#include <functional>

class TCloseQuestion {
public:
    // Starts a program detached (QProcess::startDetached unless tests give another).
    using StartProgram = std::function<bool(const QString& program, const QStringList& arguments)>;

    explicit TCloseQuestion(StartProgram start = {});

    // Set once the post-login steps are done (FAskOnClose).
    void SetAskOnClose(bool ask) { askOnClose_ = ask; }
    bool AskOnClose() const { return askOnClose_; }

    // FormCloseQuery: true when closing may go on. caption: the operator record's Caption.
    bool CanClose(const QString& caption) const;
    // The tray menu's "退出程序": always asks. True on Yes.
    bool ConfirmQuit(const QString& caption) const;
    // Double click on the site panel: on Yes the exit question is switched off and the
    // program is started again (its own path as parameter) once the window has closed;
    // the caller closes the main window and then calls RestartProgram.
    bool ConfirmSiteChange();
    bool RestartProgram(const QString& programPath) const;

private:
    StartProgram start_;
    bool askOnClose_ = false;
};
