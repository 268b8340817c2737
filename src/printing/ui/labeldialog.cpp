/*
 * Lets the operator set how many labels to print for each goods-and-unit request, then previews
 * the label sheet or opens the label layout designer. Each row's count lives in a spin box in the
 * count column. requests() copies the requests with those counts, and total() sums them for the
 * total line, which is refreshed on every change. Preview and design both load the label template
 * through labelLayout. Both report a qv::Error in an error box instead of letting it escape.
 */
#include "printing/ui/labeldialog.h"

#include "core/errors.h"
#include "printing/templatefile.h"
#include "printing/ui/layoutdesigner.h"
#include "printing/ui/printpreview.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::layout {

namespace {

// Zero-based column of the count spin boxes; the first three columns show goods number, name and
// unit.
constexpr int kCountColumn = 3;
// Upper limit of one row's count; an incoming count above it is cut down to it.
constexpr int kMostPerLine = 9999;

} // namespace

LabelDialog::LabelDialog(AppContext& context, const QSqlDatabase& db, QList<LabelRequest> requests,
                         QWidget* parent)
    : QDialog(parent), context_(context), db_(db), requests_(std::move(requests)) {
    setWindowTitle(QStringLiteral("打印标签"));
    auto* root = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("填写每个货品、每个单位要打印的标签张数："));
    root->addWidget(hint);

    table_ = new QTableWidget(static_cast<int>(requests_.size()), 4, this);
    table_->setObjectName(QStringLiteral("labels"));
    table_->setAccessibleName(QStringLiteral("标签张数"));
    hint->setBuddy(table_);
    table_->setHorizontalHeaderLabels({QStringLiteral("货品编码"), QStringLiteral("货品名称"),
                                       QStringLiteral("单位"), QStringLiteral("张数")});
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Cells are read-only, so counts change only through the spin boxes.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < requests_.size(); ++r) {
        const LabelRequest& request = requests_[r];
        const QStringList cells = {request.goodsNo, request.goodsName, request.unitCaption};
        for (int c = 0; c < cells.size(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
        auto* count = new QSpinBox;
        count->setRange(0, kMostPerLine);
        count->setValue(std::min(request.count, kMostPerLine));
        count->setAccessibleName(QStringLiteral("%1 %2 张数").arg(request.goodsName, request.unitCaption));
        // Any change to a count updates the total line.
        connect(count, &QSpinBox::valueChanged, this, &LabelDialog::refreshTotal);
        table_->setCellWidget(r, kCountColumn, count);
    }
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->resizeColumnToContents(0);
    table_->setColumnWidth(kCountColumn, 90);
    root->addWidget(table_, 1);

    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("total"));
    root->addWidget(total_);

    auto* buttons = new QDialogButtonBox;
    QPushButton* previewButton = buttons->addButton(QStringLiteral("预览"), QDialogButtonBox::AcceptRole);
    previewButton->setObjectName(QStringLiteral("preview"));
    previewButton->setDefault(true);
    QPushButton* oneEach = buttons->addButton(QStringLiteral("每行一张"), QDialogButtonBox::ActionRole);
    oneEach->setObjectName(QStringLiteral("onePerLine"));
    // Sets every row to one label; each change also refreshes the total through the spin box
    // signal.
    connect(oneEach, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < table_->rowCount(); ++r)
            countBox(r)->setValue(1);
    });
    QPushButton* designButton = buttons->addButton(QStringLiteral("标签格式"), QDialogButtonBox::ActionRole);
    designButton->setObjectName(QStringLiteral("design"));
    QPushButton* closeButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    // 预览 leaves the dialog open: the next sheet often needs other counts.
    connect(previewButton, &QPushButton::clicked, this, &LabelDialog::preview);
    connect(designButton, &QPushButton::clicked, this, &LabelDialog::design);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(buttons);
    refreshTotal();
    resize(640, 420);
}

QSpinBox* LabelDialog::countBox(int row) const {
    return qobject_cast<QSpinBox*>(table_->cellWidget(row, kCountColumn));
}

QList<LabelRequest> LabelDialog::requests() const {
    QList<LabelRequest> result = requests_;
    for (int r = 0; r < result.size(); ++r)
        result[r].count = countBox(r)->value();
    return result;
}

int LabelDialog::total() const {
    int sum = 0;
    for (int r = 0; r < table_->rowCount(); ++r)
        sum += countBox(r)->value();
    return sum;
}

void LabelDialog::refreshTotal() {
    total_->setText(QStringLiteral("共 %1 张标签").arg(total()));
}

LayoutTemplate LabelDialog::labelLayout() {
    const QString path = templateReadPath(kGoodsLabelTemplate);
    // When the chosen template file does not exist, the built-in default label layout is used, so
    // labels can be printed before any template has been saved.
    return QFileInfo::exists(path) ? loadTemplate(path) : defaultLabelTemplate();
}

void LabelDialog::preview() {
    // With every count at zero there is nothing to print; the dialog warns and stays open.
    if (total() == 0) {
        context_.dialogs.ShowWarning(QStringLiteral("请至少为一个货品填写要打印的标签张数！"));
        return;
    }
    try {
        const LayoutTemplate layout = labelLayout();
        const ReportData data = goodsLabelData(db_, context_.login, requests());
        // When previewer_ is set, it receives the layout and data instead of the preview window
        // being opened.
        if (previewer_)
            previewer_(layout, data);
        else
            showPrintPreview(this, context_.dialogs, layout, data);
    } catch (const Error& failure) {
        context_.dialogs.ShowError(failure.message());
    }
}

void LabelDialog::design() {
    try {
        // The designer gets every request with a count of 1, so each goods-and-unit appears once
        // as sample data whatever counts were entered.
        QList<LabelRequest> sample = requests();
        for (LabelRequest& r : sample)
            r.count = 1;
        // The designer starts from the template that would be printed but saves to the program
        // folder's path.
        LayoutDesigner designer(labelLayout(), templatePath(kGoodsLabelTemplate),
                                goodsLabelData(db_, context_.login, sample), context_.dialogs, this);
        designer.exec();
    } catch (const Error& failure) {
        context_.dialogs.ShowError(failure.message());
    }
}

} // namespace qv::layout
