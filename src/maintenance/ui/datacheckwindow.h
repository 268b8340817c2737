#pragma once

#include "core/appcontext.h"
#include "maintenance/datacheck.h"

#include <QWidget>

class QStandardItemModel;
class QTableView;

namespace qv {

// "数据一致性校验": the checks and repairs, with the problem rows in a
// read-only grid.
class DataCheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit DataCheckWindow(AppContext& context, QWidget* parent = nullptr);

    QTableView* grid() const { return grid_; }

private:
    void showFindings(const CheckTable& table);

    DataCheckController controller_;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace qv
