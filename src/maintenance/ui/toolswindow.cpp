/*
 * Builds the window that removes a bill's detail records from the ledgers after its posting
 * failed. A FailedPostingTool is built once, in the member initializer, from the remote
 * connection, the dialogs and the operator name. The execute button hands the typed bill number to
 * that tool, and the list of bill kinds below the box is only text.
 */
#include "maintenance/ui/toolswindow.h"

#include "core/ui/windowframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

ToolsWindow::ToolsWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), tool_(context.data.cntRemote(), context.dialogs, context.login.OperatorName()) {
    const QString caption = QStringLiteral("系统维护工具");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmTools"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(newHeading(QStringLiteral("删除明细帐中记帐失败单据的明细记录"), this));
    auto* warning = new QLabel(QStringLiteral("此功能一定谨慎使用！"), this);
    warning->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    layout->addWidget(warning);

    auto* prompt = new QLabel(QStringLiteral("请输入要处理的单据号"), this);
    billNo_ = new QLineEdit(this);
    billNo_->setObjectName(QStringLiteral("billNo"));
    // Caps typed input at 30 characters; the 18-character example bill number shown below fits.
    billNo_->setMaxLength(30);
    prompt->setBuddy(billNo_);
    layout->addWidget(prompt);
    layout->addWidget(billNo_);
    layout->addWidget(new QLabel(QStringLiteral("例如：FH2004010400010001"), this));
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("可以删除明细帐的单据类型如下："), this));
    // These labels are display only; the click handler passes nothing from them to the tool.
    for (const char* name : {"采购进货单", "销售发货单", "领料单", "退料单", "产品进仓单", "仓库调拨单"})
        layout->addWidget(new QLabel(QStringLiteral("    ") + QString::fromUtf8(name), this));
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* run = new QPushButton(QStringLiteral("执行删除"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(run);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The number goes to the tool exactly as typed, with no trimming or empty check here.
    connect(run, &QPushButton::clicked, this, [this] { tool_.removeLedgerEntries(billNo_->text()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(440, 420);
}

} // namespace qv
