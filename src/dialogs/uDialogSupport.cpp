/*
 * Supplies the controls, list grids, key handling and line files that dialogs are assembled from.
 * Widgets and filters belong to the parent or owner passed in, and a grid's model belongs to its
 * view. ReadGbkLines yields text lines of the kind FillListGrid spreads over the columns of a grid
 * made by MakeListGrid.
 */
#include "uDialogSupport.h"

#include "foundation/ui/uWidgetToolKit.h"
#include "platform/Gbk.h"
#include "TGridModel.h"
#include "TGridView.h"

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

namespace {

// Event filter that turns Enter, Up and Down into focus moves. It may be installed only on
// widgets, because the watched object is cast to QWidget without a check.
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
        // Other keys go on to the field, so typing and editing work as usual.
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
    // A push button inside a QDialog is auto-default unless told otherwise.
    button->setAutoDefault(false);
    return button;
}

void CentreOnScreen(QWidget* window) {
    // The primary screen stands in when the window has none; with no screen at all the window
    // stays where it is.
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        // Centres on the full screen area, taskbar included, and uses the frame so that the title
        // bar counts.
        frame.moveCenter(screen->geometry().center());
        window->move(frame.topLeft());
    }
}

TGridView* MakeListGrid(const QString& name, const QStringList& headers, const QList<int>& widths,
                        QWidget* parent) {
    auto* model = new TGridModel(name);
    std::vector<TGridColumn> columns;
    for (int i = 0; i < headers.size(); ++i) {
        TGridColumn column;
        column.Name = headers[i];
        column.Header = headers[i];
        // Columns without a given width get 64 pixels; a given 0 is kept.
        column.Width = i < widths.size() ? widths[i] : 64;
        columns.push_back(column);
    }
    model->SetColumns(columns);
    model->ActiveRowShow = true;
    // Row 0 is the header and keeps its colours. The current row is tested before the stripe, so
    // an even row that is current shows the active colour.
    model->OnGetCellColor = [](TGridModel& grid, int row, int, TCellColors& colors) {
        if (row == 0)
            return;
        if (row == grid.Row()) {
            colors.Brush = grid.ActiveRowColor;
            colors.FontColor = Qt::white;
        } else if (row % 2 == 0) {
            colors.Brush = QColor(0xF5, 0xF5, 0xF5);
        }
    };
    auto* view = new TGridView(model, parent);
    // The view needs the model at construction, so the model is created first without a parent and
    // handed to the view afterwards; deleting the view then deletes both.
    model->setParent(view);
    return view;
}

void FillListGrid(TGridModel& grid, const QStringList& lines, QChar separator) {
    grid.BeginUpdate();
    if (lines.isEmpty()) {
        grid.ClearRows();
    } else {
        grid.SetRowCount(int(lines.size()) + 1);
        for (int row = 1; row <= lines.size(); ++row) {
            const QStringList fields = lines[row - 1].split(separator);
            // Runs over the grid's columns, not the fields: surplus fields are dropped, and
            // missing ones overwrite old cell text with an empty string.
            for (int pos = 0; pos < grid.ColCount(); ++pos)
                grid.SetCell(pos, row, pos < fields.size() ? fields[pos] : QString());
        }
    }
    grid.EndUpdate();
}

void ApplyTopmostBand(QWidget* window, bool mainWindowOnTop) {
    // Changing a window flag makes Qt hide the window, so it is touched only when the state
    // differs, and the caller shows the dialog afterwards.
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
    // "a\r\nb\r\n" splits into "a", "b" and an empty piece, which is dropped. Just one piece goes,
    // so blank lines before it remain. Empty input ends as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void InstallFieldNavigation(QObject* owner, const QList<QWidget*>& fields) {
    // One filter object serves all the fields and lives as long as owner.
    auto* filter = new FieldNavigation(owner);
    for (QWidget* field : fields)
        field->installEventFilter(filter);
}

void AcceptDigitsOnly(QLineEdit* field) {
    // The pattern also accepts an empty field, so the text can be cleared and Enter still gets
    // through.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
}
