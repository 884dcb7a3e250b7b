#include "uDialogSupport.h"

#include "foundation/ui/uWidgetToolKit.h"
#include "platform/Gbk.h"

#include <QColor>
#include <QFile>
#include <QHeaderView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace {

class FieldNavigation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        int code = key->key();
        const bool moving = code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Up ||
                            code == Qt::Key_Down;
        if (!moving)
            return false;
        TWidgetToolKit::NavigateUpDown(static_cast<QWidget*>(watched), code, key->modifiers());
        // Enter must not press the dialog's default button from a field.
        return true;
    }
};

} // namespace

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* NamedEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void CentreOnScreen(QWidget* window) {
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->geometry().center());
        window->move(frame.topLeft());
    }
}

void SetUpListGrid(QTableWidget* grid, const QStringList& headers, const QList<int>& widths) {
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setHighlightSections(false);
    for (int i = 0; i < widths.size() && i < headers.size(); ++i) {
        if (widths[i] == 0)
            grid->setColumnHidden(i, true);
        else
            grid->setColumnWidth(i, widths[i]);
    }
}

void StripeListGrid(QTableWidget* grid) {
    const QColor stripe(0xF5, 0xF5, 0xF5);
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Qt's row 0 is the first data row, number 1.
        const bool even = (row + 1) % 2 == 0;
        for (int column = 0; column < grid->columnCount(); ++column) {
            if (QTableWidgetItem* item = grid->item(row, column))
                item->setBackground(even ? QBrush(stripe) : QBrush());
        }
    }
}

void FillListGrid(QTableWidget* grid, const QStringList& lines, QChar separator) {
    grid->clearContents();
    grid->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList fields = lines[row].split(separator);
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(column < fields.size() ? fields[column] : QString()));
    }
    StripeListGrid(grid);
}

void ApplyTopmostBand(QWidget* window, bool mainWindowOnTop) {
    if (window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != mainWindowOnTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, mainWindowOnTop);
}

std::optional<QStringList> ReadGbkLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseGbkLines(file.readAll());
}

QStringList ParseGbkLines(QByteArrayView bytes) {
    QString text = gbk::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void InstallFieldNavigation(QObject* owner, const QList<QWidget*>& fields) {
    auto* filter = new FieldNavigation(owner);
    for (QWidget* field : fields)
        field->installEventFilter(filter);
}

void AcceptDigitsOnly(QLineEdit* field) {
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
}
