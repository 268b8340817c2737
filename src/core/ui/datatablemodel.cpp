/*
 * Presents a DataTable as a flat, read-only Qt table model. setTable swaps the whole table under a
 * model reset, and appendRows grows the end under an insert notice. The optional fetcher pair lets
 * a view pull the next batch, which fetch is expected to hand back through appendRows.
 */
#include "core/ui/datatablemodel.h"

namespace qv {

void DataTableModel::setTable(DataTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

void DataTableModel::appendRows(const QList<QVariantList>& rows) {
    if (rows.isEmpty())
        return;
    const int first = static_cast<int>(table_.rows.size());
    // The new rows are announced as the range first..first+n-1 before they are stored, so with 10
    // rows held and 5 arriving this is 10..14.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    table_.rows.append(rows);
    endInsertRows();
}

bool DataTableModel::canFetchMore(const QModelIndex& parent) const {
    // Only the invisible root has rows to fetch, and without a canFetch callback the view is told
    // that no more rows come.
    return !parent.isValid() && canFetch_ && canFetch_();
}

void DataTableModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && fetch_)
        fetch_();
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    // Indexes past the stored rows or columns give no data, and a row shorter than the columns
    // yields an empty QVariant from value() for its missing cells.
    if (!index.isValid() || index.row() >= table_.rows.size() || index.column() >= table_.columns.size())
        return {};
    const CellFormat format = table_.columns[index.column()].format;
    if (role == Qt::DisplayRole)
        return formatCell(table_.rows[index.row()].value(index.column()), format);
    if (role == Qt::TextAlignmentRole)
        return int((isNumeric(format) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= table_.columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return table_.columns[section].caption;
}

} // namespace qv
