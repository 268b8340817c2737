#pragma once

#include "import/importcheck.h"

#include <QAbstractTableModel>

namespace qv::import {

// The preview grid: per row of the file its number, what the import does
// with it, its problems, then the values of the columns the file has.
class PreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The plan must outlive the model's use of it; nullptr clears the grid.
    void setPlan(const ImportPlan* plan);
    void setErrorsOnly(bool errorsOnly);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The problems of a row as one text: "货品编码：编码与第3行重复；…".
    static QString problemText(const PreviewRow& row);

private:
    void rebuild();

    const ImportPlan* plan_ = nullptr;
    bool errorsOnly_ = false;
    QList<int> rows_;   // indexes into plan_->rows
    QList<int> fields_; // the kind's fields shown
};

} // namespace qv::import
