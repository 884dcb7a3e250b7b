#pragma once
// The progress window of building the trading interface after login: shown at the start of
// the build, told each of its five stages, closed when the main window becomes visible. Made
// once and only closed, so a second build goes on from where the bar stopped.

#include <QPointer>

class QWidget;
class TfrmWaitting2;

class TStartupProgress {
public:
    explicit TStartupProgress(QWidget& owner) : owner_(owner) {}
    ~TStartupProgress();

    void Show();
    // Stage 0 to 4 of the build: the window gets WM_LOGIN_STEP with the stage and repaints
    // at once (the build does not return to the event loop between its stages).
    void Stage(int stage);
    void Close();
    // Null until first shown.
    TfrmWaitting2* Window() const;

private:
    QWidget& owner_;
    QPointer<TfrmWaitting2> window_;
};
