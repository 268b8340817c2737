/*
 * Table model over an ImportPlan it neither owns nor copies. rows_ maps each view row to an index
 * in plan_->rows, and fields_ maps each column after the fixed three to a field index of the
 * plan's kind. setPlan and setErrorsOnly both reset the model around rebuild, so views never see
 * the maps half built.
 */
#include "import/ui/previewmodel.h"

#include <QBrush>
#include <QColor>

namespace qv::import {

namespace {
constexpr int kFixedColumns = 3; // 行号, 处理, 错误
}

void PreviewModel::setPlan(const ImportPlan* plan) {
    beginResetModel();
    plan_ = plan;
    rebuild();
    endResetModel();
}

void PreviewModel::setErrorsOnly(bool errorsOnly) {
    beginResetModel();
    errorsOnly_ = errorsOnly;
    rebuild();
    endResetModel();
}

void PreviewModel::rebuild() {
    rows_.clear();
    fields_.clear();
    // With no plan both maps stay empty, so rowCount and columnCount both give zero.
    if (!plan_)
        return;
    const ImportKindDef& def = importKind(plan_->kind);
    for (int i = 0; i < def.fields.size(); ++i)
        if (plan_->hasField(i))
            fields_ << i;
    rows_.reserve(plan_->rows.size());
    for (int i = 0; i < plan_->rows.size(); ++i)
        if (!errorsOnly_ || plan_->rows[i].action == RowAction::Error)
            rows_ << i;
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !plan_ ? 0 : kFixedColumns + int(fields_.size());
}

QString PreviewModel::problemText(const PreviewRow& row) {
    QStringList parts;
    for (const RowProblem& p : row.problems)
        parts << p.column + QStringLiteral("：") + p.reason;
    return parts.join(QStringLiteral("；"));
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    if (!plan_ || !index.isValid() || index.row() >= rows_.size())
        return {};
    const PreviewRow& row = plan_->rows[rows_[index.row()]];
    const bool error = row.action == RowAction::Error;
    // Error rows are drawn red on pink and carry their whole problem text as a tool tip.
    if (role == Qt::ForegroundRole && error)
        return QBrush(QColor(0xB0, 0x00, 0x00));
    if (role == Qt::BackgroundRole && error)
        return QBrush(QColor(0xFF, 0xEC, 0xEC));
    if (role == Qt::ToolTipRole && error)
        return problemText(row);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return row.rowNumber;
    case 1:
        return actionText(row.action);
    case 2:
        return problemText(row);
    default:
        // Column 4 shows fields_[1], read from row.values at that field index; value() gives an
        // empty result when an index is out of range.
        return row.values.value(fields_.value(index.column() - kFixedColumns));
    }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and the no-plan case fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !plan_)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("行号");
    case 1:
        return QStringLiteral("处理");
    case 2:
        return QStringLiteral("错误");
    default:
        return importKind(plan_->kind).fields.value(fields_.value(section - kFixedColumns)).caption;
    }
}

} // namespace qv::import
