// The baseline of the start-up benchmark: the least a Qt Widgets program does before the
// user sees its first dialog. It starts the application, shows one dialog with a caption, a
// text and a button (so styles and fonts load as they do for any real dialog) and reports
// the dialog's first show on standard output exactly as the client reports its login
// dialog: an application event filter catching the Show event, then a flushed line.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

class ShownReport : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("baselineDialog")) {
            std::fputs("dialog shown\n", stdout);
            std::fflush(stdout);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ShownReport report;
    app.installEventFilter(&report);
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("baselineDialog"));
    dialog.setWindowTitle(QStringLiteral("Baseline"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("A bare dialog")));
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    dialog.show();
    return app.exec();
}
