/*
 * Presents the controller's listed rows as a flat table in the configured columns. It holds no
 * rows of its own: every count and cell is read from the controller on demand. It follows the
 * controller's rowsReset and currentChanged signals to reset or repaint.
 */
#include "masterdata/ui/masterlistmodel.h"

namespace qv {

MasterListModel::MasterListModel(MasterDataController& controller, QList<PickColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), controller_(controller), columns_(std::move(columns)) {
    connect(&controller_, &MasterDataController::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&controller_, &MasterDataController::currentChanged, this, [this] {
        const int row = controller_.currentRow();
        // Only the new current row is repainted across all columns; an out-of-range row is
        // ignored.
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int MasterListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : controller_.rowCount();
}

int MasterListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

bool MasterListModel::isNumber(int column) const {
    const MasterField* field = controller_.def().field(columns_[column].field);
    return field && (field->kind == FieldKind::Number || field->kind == FieldKind::Money);
}

QVariant MasterListModel::data(const QModelIndex& index, int role) const {
    // Returns nothing when a view asks for a row the controller no longer has.
    if (!index.isValid() || index.row() >= controller_.rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return controller_.cellText(index.row(), columns_[index.column()].field);
    if (role == Qt::TextAlignmentRole && isNumber(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant MasterListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace qv
