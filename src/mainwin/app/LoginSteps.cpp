/*
 * Works through a queue of step numbers, running the action stored under each and noting it as
 * done.
 */
#include "LoginSteps.h"

QStringList TLoginSteps::DefaultSteps() {
    return {QStringLiteral("105"),  QStringLiteral("104"),  QStringLiteral("100"),  QStringLiteral("103"),
            QStringLiteral("1510"), QStringLiteral("1528"), QStringLiteral("1532"), QStringLiteral("1500"),
            QStringLiteral("1060"), QStringLiteral("1535"), QStringLiteral("1016"), QStringLiteral("1521")};
}

bool TLoginSteps::RunNext() {
    if (steps_.isEmpty())
        return false;
    // Taken off before the action runs, so an action that calls RunNext itself gets the following
    // step.
    const QString step = steps_.takeFirst();
    const auto it = actions_.constFind(step);
    if (it == actions_.constEnd() || !*it)
        return true;
    done_ << step;
    (*it)();
    return true;
}
