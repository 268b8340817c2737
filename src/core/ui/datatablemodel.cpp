#include "core/ui/datatablemodel.h"

namespace qv {

void DataTableModel::setTable(DataTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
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
