#pragma once

#include "masterdata/mastercontroller.h"

#include <QAbstractTableModel>

namespace qv {

// The listed rows of a master-data controller in the given columns, as the
// list or grid of its window shows them.
class MasterListModel : public QAbstractTableModel {
public:
    MasterListModel(MasterDataController& controller, QList<PickColumn> columns, QObject* parent = nullptr);

    const QList<PickColumn>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool isNumber(int column) const;

    MasterDataController& controller_;
    QList<PickColumn> columns_;
};

} // namespace qv
