/*
 * Builds the data-rebuild window: a notice, a grid of keep-or-drop radio pairs, and start and
 * close buttons. The "保留" button of each row is stored in keep_ in table order. When start is
 * clicked, choices() reads those buttons back by index, and the result goes with the context's
 * data and dialogs to rebuildSystemData.
 */
#include "maintenance/ui/rebuildwindow.h"

#include "core/ui/windowframe.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

RebuildWindow::RebuildWindow(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    const QString caption = QStringLiteral("系统数据重建");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmRebuild"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    auto* notes = new QLabel(QStringLiteral("一、操作须知："), this);
    notes->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(notes);
    layout->addWidget(new QLabel(
        QStringLiteral("系统数据重建是删除各种明细帐和各种的单据以\n及以下选项设置的数据。"), this));
    auto* options = new QLabel(QStringLiteral("二、选项设置："), this);
    options->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(options);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // The table has six rows, and choices() reads keep_[0] to keep_[5] in this order. A row added,
    // removed or moved here must be matched there and in RebuildChoices' field order.
    const char* const names[] = {"1. 片区编码资料", "2.客户编码资料",    "3. 货品类别编码资料",
                                 "4. 货品编码资料", "5、供应商编码资料", "6. 采购订单和销售订单"};
    int row = 0;
    for (const char* name : names) {
        auto* label = new QLabel(QString::fromUtf8(name), this);
        auto* keep = new QRadioButton(QStringLiteral("保留"), this);
        auto* drop = new QRadioButton(QStringLiteral("不保留"), this);
        keep->setAccessibleName(QString::fromUtf8(name) + QStringLiteral(" 保留"));
        drop->setAccessibleName(QString::fromUtf8(name) + QStringLiteral(" 不保留"));
        // One group per row makes just the pair exclusive. Without it, all twelve radio buttons
        // share this parent and auto-exclusivity would let only one of them be checked.
        auto* group = new QButtonGroup(this);
        group->addButton(keep);
        group->addButton(drop);
        // Keep is the default, so a rebuild started without touching the grid keeps every listed
        // kind of data.
        keep->setChecked(true);
        label->setBuddy(keep);
        grid->addWidget(label, row, 0);
        grid->addWidget(keep, row, 1);
        grid->addWidget(drop, row, 2);
        keep_ << keep;
        ++row;
    }
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* start = new QPushButton(QStringLiteral("开始重建"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(start);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The choices are read when the button is clicked, so the radio states at that moment count,
    // not those at construction.
    connect(start, &QPushButton::clicked, this,
            [this] { rebuildSystemData(context_.data, context_.dialogs, choices()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(420, 410);
}

// Index i is true when row i's "保留" is checked. Checking "不保留" unchecks it through the group,
// giving false.
RebuildChoices RebuildWindow::choices() const {
    return {keep_[0]->isChecked(), keep_[1]->isChecked(), keep_[2]->isChecked(),
            keep_[3]->isChecked(), keep_[4]->isChecked(), keep_[5]->isChecked()};
}

} // namespace qv
