#pragma once
// The post-login steps still to run, one per step message. Each step, when it is done,
// posts the step message again (itself, through the request it sends, or through the
// answer or plug-in it waits for), so a failing step never stops the chain and the GUI
// stays responsive between steps.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class TLoginSteps {
public:
    // The steps in the order they run.
    static QStringList DefaultSteps();

    TLoginSteps() : steps_(DefaultSteps()) {}

    void SetAction(const QString& step, std::function<void()> action) { actions_.insert(step, std::move(action)); }
    // Takes the first step and runs it; an unknown step is dropped without action. False
    // when no step was left.
    bool RunNext();
    const QStringList& Remaining() const { return steps_; }
    // What ran so far, in order.
    const QStringList& Done() const { return done_; }
    void Clear() { steps_.clear(); }

private:
    QStringList steps_;
    QStringList done_;
    QHash<QString, std::function<void()>> actions_;
};
