#pragma once

#include "goodsbills/goodsbillcontroller.h"
#include "goodsbills/ui/deferringdialogs.h"

#include <QAbstractTableModel>

namespace qv {

// The lines of the bill a controller shows, as the grid's model: the type's
// columns, the goods' names from the lookup cache, the computed quantity and
// amount. Cells typed into the grid go to the controller, which checks them.
//
// The controller may drop or reorder lines while the grid is committing a
// cell; the model then resets only after the grid is done, and meanwhile
// answers for the rows it last reported.
class BillLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BillLinesModel(GoodsBillController& controller, DeferringDialogs& dialogs, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const LineColumn& column(int index) const { return controller_.type().columns.at(index); }
    int goodsColumn() const { return 0; }

    // The grid is about to run controller work (a commit, a current-row
    // change): resets wait until it is finished.
    class GridWork {
    public:
        explicit GridWork(BillLinesModel& model);
        ~GridWork();
        GridWork(const GridWork&) = delete;
        GridWork& operator=(const GridWork&) = delete;

    private:
        BillLinesModel& model_;
        DeferringDialogs::Scope dialogs_;
    };

Q_SIGNALS:
    // The model was reset (the grid restores its current cell then).
    void linesReloaded();

private:
    void requestReset();
    void resetNow();
    QString displayText(int row, const LineColumn& column) const;
    QString editText(int row, const LineColumn& column) const;

    GoodsBillController& controller_;
    DeferringDialogs& dialogs_;
    int rows_ = 0;
    int workDepth_ = 0;
    bool resetPending_ = false;
};

// Numbers as the grid shows them: thousands separators, at least minDecimals
// and at most maxDecimals decimals, no trailing zeros beyond the minimum.
QString formatGridNumber(double value, int minDecimals, int maxDecimals);

} // namespace qv
