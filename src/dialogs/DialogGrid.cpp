#include "DialogGrid.h"

#include <QColor>
#include <QHeaderView>
#include <QTableView>

namespace {

// Grid rows with an even number (the header being row 0) are light grey.
const QColor kEvenRowColor(0xF5, 0xF5, 0xF5);

// Money cells carry thousands commas: such a field is quoted, as the main window's grid
// export quotes it, so that every column stays in its place when the file is read back.
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

TDialogGridModel::TDialogGridModel(QList<TDialogGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

int TDialogGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TDialogGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TDialogGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return rows_[index.row()].value(index.column());
    if (role == Qt::BackgroundRole && (index.row() + 1) % 2 == 0)
        return kEvenRowColor;
    if (role == Qt::ForegroundRole) {
        const auto it = colors_.constFind({index.row(), index.column()});
        if (it != colors_.constEnd())
            return *it;
    }
    return {};
}

QVariant TDialogGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].Header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

int TDialogGridModel::ColumnOf(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].Name == name)
            return i;
    return -1;
}

void TDialogGridModel::SetHeader(const QString& name, const QString& header) {
    const int column = ColumnOf(name);
    if (column < 0)
        return;
    columns_[column].Header = header;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TDialogGridModel::Clear() {
    beginResetModel();
    rows_.clear();
    colors_.clear();
    endResetModel();
}

void TDialogGridModel::AppendRow(const QMap<QString, QString>& cells) {
    AppendRows({cells});
}

void TDialogGridModel::AppendRows(const QList<QMap<QString, QString>>& rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    for (const auto& cells : rows) {
        QStringList row;
        for (const TDialogGridColumn& c : columns_)
            row << cells.value(c.Name);
        rows_ << row;
    }
    endInsertRows();
}

QString TDialogGridModel::Cell(int row, const QString& name) const {
    const int column = ColumnOf(name);
    if (row < 0 || row >= rows_.size() || column < 0)
        return {};
    return rows_[row].value(column);
}

void TDialogGridModel::SetCellColor(int row, const QString& name, const QColor& color) {
    const int column = ColumnOf(name);
    if (column < 0)
        return;
    if (color.isValid())
        colors_[{row, column}] = color;
    else
        colors_.remove({row, column});
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::ForegroundRole});
}

QStringList TDialogGridModel::CsvLines() const {
    QStringList lines;
    QString header;
    for (const TDialogGridColumn& c : columns_)
        if (!c.Header.isEmpty())
            header += csvField(c.Header) + u',';
    lines << header;
    for (const QStringList& row : rows_) {
        QString line;
        for (int i = 0; i < columns_.size(); ++i)
            if (!columns_[i].Header.isEmpty())
                line += csvField(row.value(i)) + u',';
        lines << line;
    }
    return lines;
}

QTableView* NewDialogGridView(TDialogGridModel* model, const QString& objectName, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setHighlightSections(false);
    for (int i = 0; i < model->Columns().size(); ++i)
        view->setColumnHidden(i, model->Columns()[i].Header.isEmpty());
    // A click on a header shows the sort indicator there; the rows keep the server's order.
    QHeaderView* header = view->horizontalHeader();
    header->setSortIndicatorShown(false);
    QObject::connect(header, &QHeaderView::sectionClicked, header, [header](int section) {
        const bool again = header->isSortIndicatorShown() && header->sortIndicatorSection() == section;
        header->setSortIndicator(section, again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                              ? Qt::DescendingOrder
                                              : Qt::AscendingOrder);
        header->setSortIndicatorShown(true);
    });
    return view;
}

void HideSortIndicator(QTableView* view) {
    view->horizontalHeader()->setSortIndicatorShown(false);
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

int SelectedGridRow(const QTableView* view) {
    const QModelIndex current = view->selectionModel() ? view->selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}
