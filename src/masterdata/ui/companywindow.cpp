#include "masterdata/ui/companywindow.h"

#include "core/schema.h"
#include "masterdata/ui/windowparts.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

CompanyWindow::CompanyWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), controller_(context.data, context.dialogs) {
    const QString caption = QStringLiteral("系统选项设置");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmDanWei"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    QToolBar* bar = newToolBar(this);
    layout->addWidget(bar);
    actions_.insert("close", addToolButton(bar, "关闭", "关闭", "close"));
    addGap(bar);
    actions_.insert("edit", addToolButton(bar, "编辑", "编辑单据", "edit"));
    actions_.insert("save", addToolButton(bar, "保存", "保存单据", "save"));
    layout->addWidget(newHeading(caption, this));

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(16, 16, 16, 16);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    for (const CompanyField& f : CompanyController::fields()) {
        auto* box = new QLineEdit(panel);
        box->setObjectName("box_" + f.column);
        box->setAccessibleName(f.label);
        const int width = schema::columnWidth(QStringLiteral("DanWei"), f.column);
        if (width > 0)
            box->setMaxLength(width);
        if (f.lineCount) {
            box->setMaximumWidth(80);
            box->setAlignment(Qt::AlignRight);
        }
        const QString column = f.column;
        // Any way text reaches the box counts, the window's own refresh aside.
        connect(box, &QLineEdit::textChanged, this, [this, box, column](const QString& text) {
            if (!refreshing_ && !box->isReadOnly())
                controller_.setText(column, text);
        });
        auto* label = new QLabel(f.label, panel);
        label->setBuddy(box);
        form->addRow(label, box);
        boxes_.insert(f.column, box);
    }
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->addWidget(panel);
    body->addStretch();
    layout->addLayout(body, 1);

    connect(actions_["close"], &QAction::triggered, this, &QWidget::close);
    connect(actions_["edit"], &QAction::triggered, this, [this] {
        controller_.edit();
        boxes_.value(QStringLiteral("单位名称"))->setFocus();
    });
    connect(actions_["save"], &QAction::triggered, &controller_, &CompanyController::save);
    connect(&controller_, &CompanyController::valuesChanged, this, &CompanyWindow::refreshValues);
    connect(&controller_, &CompanyController::stateChanged, this, &CompanyWindow::refreshStates);
    controller_.open();
    resize(560, 480);
}

void CompanyWindow::refreshValues() {
    const QScopedValueRollback<bool> refreshing(refreshing_, true);
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
        if (it.value()->text() != controller_.text(it.key()))
            it.value()->setText(controller_.text(it.key()));
}

void CompanyWindow::refreshStates() {
    const bool editing = controller_.isEditing();
    actions_["edit"]->setEnabled(!editing);
    actions_["save"]->setEnabled(editing);
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const bool enabled = editing && it.key() != QStringLiteral("单位编码");
        it.value()->setEnabled(enabled);
        it.value()->setReadOnly(!enabled);
    }
}

} // namespace qv
