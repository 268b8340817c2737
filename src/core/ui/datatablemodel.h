#pragma once

#include "core/datatable.h"

#include <QAbstractTableModel>
#include <functional>

namespace qv {

// A read-only grid over a DataTable: the captions as headers, the cells in
// their column's format, numbers to the right. A list read in batches
// appends them as they come; with a fetcher, a view that scrolls to the end
// asks for the next batch itself.
class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(DataTable table);
    const DataTable& table() const { return table_; }
    void appendRows(const QList<QVariantList>& rows);
    void setTotals(const QStringList& totals) { table_.totals = totals; }
    // canFetch: more rows are coming; fetch: takes the next batch (and
    // appends it through appendRows).
    void setFetcher(std::function<bool()> canFetch, std::function<void()> fetch) {
        canFetch_ = std::move(canFetch);
        fetch_ = std::move(fetch);
    }

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DataTable table_;
    std::function<bool()> canFetch_;
    std::function<void()> fetch_;
};

} // namespace qv
