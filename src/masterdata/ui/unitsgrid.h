#pragma once

#include "masterdata/mastercontroller.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace qv {

// The further units of the goods item under its boxes: 单位 换算 条码 进价
// 售价, a row per unit, with 增加单位 and 删除单位 while the item is edited.
// What is typed goes to the controller, which checks it at 保存.
class UnitsGrid : public QWidget {
    Q_OBJECT
public:
    UnitsGrid(MasterDataController& controller, QWidget* parent = nullptr);

    void refreshValues();
    void refreshStates();
    // A cell still open is input the operator expects 保存 to take along.
    void commitEditor();
    QTableWidget* table() const { return table_; }

private:
    void handOn();

    MasterDataController& controller_;
    QTableWidget* table_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    bool filling_ = false;
};

} // namespace qv
