/*
 * Edits a layout in a dialog that pairs a DesignCanvas, showing the DesignerModel's page filled
 * with the given ReportData, with a form of the selected item's properties. Control runs in a
 * loop: a selection or model change on the canvas calls showSelection, which copies the item into
 * the widgets. Any widget edit calls applyProperties, which writes a full copy of the item back
 * through the model and refreshes the canvas. The shared loading_ flag stops the widgets' own
 * change signals from writing back while they are being filled. Page setup edits copies and
 * applies them only after OK and its checks.
 */
#include "printing/ui/layoutdesigner.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "printing/templatefile.h"
#include "printing/ui/designcanvas.h"
#include "printing/ui/printpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv::layout {

namespace {

// Millimetre spin box from 0 to maximum, in 0.5 mm steps with one decimal; the item fields use the
// 1000 mm default and page setup passes 2000.
QDoubleSpinBox* lengthBox(double maximum = 1000) {
    auto* box = new QDoubleSpinBox;
    box->setRange(0, maximum);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Adds a row whose caption is the field's buddy, so keyboard and screen
// readers find the field by its name.
void addRow(QFormLayout* form, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
}

} // namespace

// canvas_ is created before buildProperties because applyProperties refreshes the canvas as soon
// as any property widget signals.
LayoutDesigner::LayoutDesigner(LayoutTemplate layout, QString path, ReportData data, Dialogs& dialogs,
                               QWidget* parent)
    : QDialog(parent), model_(std::move(layout), std::move(path)), data_(std::move(data)), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("打印格式设计 - %1").arg(model_.layout().name));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto* toolBar = new QToolBar;
    root->addWidget(toolBar);

    auto* body = new QHBoxLayout;
    canvas_ = new DesignCanvas(model_, data_);
    auto* scroll = new QScrollArea;
    scroll->setWidget(canvas_);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setAlignment(Qt::AlignCenter);
    body->addWidget(scroll, 1);
    body->addWidget(buildProperties());
    root->addLayout(body, 1);

    // The tool bar's actions act on the canvas and the properties built above.
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action's object name is its caption, so an action can be looked up by its caption text.
    // The dialog is the connection's context, so the slot is dropped together with the dialog.
    auto action = [this, toolBar](const QString& caption, auto slot) {
        QAction* a = toolBar->addAction(caption);
        a->setObjectName(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(QStringLiteral("保存"), [this] { save(); });
    toolBar->addSeparator();
    action(QStringLiteral("添加文字"), [this] { addItem(ItemKind::Text); });
    action(QStringLiteral("添加字段"), [this] { addItem(ItemKind::Field); });
    action(QStringLiteral("添加标签"), [this] { addItem(ItemKind::Label); });
    action(QStringLiteral("添加线条"), [this] { addItem(ItemKind::Line); });
    action(QStringLiteral("添加方框"), [this] { addItem(ItemKind::Box); });
    action(QStringLiteral("添加页码"), [this] { addItem(ItemKind::PageNumber); });
    action(QStringLiteral("添加条码"), [this] { addItem(ItemKind::Barcode); });
    // After a delete, the canvas is redrawn and the panel refilled from whatever the model now
    // reports as selected; with nothing selected the panel is disabled.
    action(QStringLiteral("删除"), [this] {
        model_.deleteSelected();
        canvas_->refresh();
        showSelection();
    });
    toolBar->addSeparator();
    action(QStringLiteral("页面设置"), [this] { editPage(); });
    action(QStringLiteral("预览"), [this] { preview(); });
    action(QStringLiteral("关闭"), [this] { reject(); });

    // Model changes refill the panel as well, so a move or resize made on the canvas appears in
    // the position and size boxes.
    connect(canvas_, &DesignCanvas::selectionChanged, this, &LayoutDesigner::showSelection);
    connect(canvas_, &DesignCanvas::modelChanged, this, &LayoutDesigner::showSelection);
    // First fill: with no selection the panel starts disabled and the type reads "（未选中）".
    showSelection();
    resize(1300, 760);
}

QWidget* LayoutDesigner::buildProperties() {
    auto* group = new QGroupBox(QStringLiteral("属性"));
    group->setFixedWidth(300);
    auto* form = new QFormLayout(group);
    // The type is read-only text, so it takes a plain row without a buddy.
    kind_ = new QLabel;
    form->addRow(QStringLiteral("类型"), kind_);
    addRow(form, QStringLiteral("名称"), name_ = new QLineEdit);
    addRow(form, QStringLiteral("文字"), text_ = new QLineEdit);
    addRow(form, QStringLiteral("数据源"), source_ = new QComboBox);
    // The layout's master and detail sources are appended when the data lacks them, so an item
    // bound to either can still show and keep its source.
    source_->addItems(data_.sources.keys());
    if (source_->findText(model_.layout().masterSource) < 0)
        source_->addItem(model_.layout().masterSource);
    if (source_->findText(model_.layout().detailSource) < 0)
        source_->addItem(model_.layout().detailSource);
    addRow(form, QStringLiteral("字段"), field_ = new QComboBox);
    // Editable, so a field name missing from the source's list can be typed; applyProperties trims
    // it.
    field_->setEditable(true);
    addRow(form, QStringLiteral("左"), x_ = lengthBox());
    addRow(form, QStringLiteral("上"), y_ = lengthBox());
    addRow(form, QStringLiteral("宽"), width_ = lengthBox());
    addRow(form, QStringLiteral("高"), height_ = lengthBox());
    addRow(form, QStringLiteral("字体"), family_ = new QFontComboBox);
    addRow(form, QStringLiteral("字号"), size_ = new QDoubleSpinBox);
    size_->setRange(4, 72);
    size_->setDecimals(1);
    addRow(form, QStringLiteral("粗体"), bold_ = new QCheckBox);
    addRow(form, QStringLiteral("对齐"), align_ = new QComboBox);
    align_->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    addRow(form, QStringLiteral("边框"), border_ = new QCheckBox);
    addRow(form, QStringLiteral("小数位数"), decimals_ = new QSpinBox);
    // -1 is the minimum and shows as "原样" through the special value text; 0 to 6 are decimal
    // places.
    decimals_->setRange(-1, 6);
    decimals_->setSpecialValueText(QStringLiteral("原样"));
    addRow(form, QStringLiteral("千分位"), thousands_ = new QCheckBox);
    addRow(form, QStringLiteral("码制"), barcodeType_ = new QComboBox);
    // The enum value is stored as item data, so showSelection maps an item's barcode type back to
    // its entry with findData.
    for (BarcodeType type : {BarcodeType::Code128, BarcodeType::Ean13, BarcodeType::QrCode})
        barcodeType_->addItem(barcodeTypeName(type), static_cast<int>(type));
    addRow(form, QStringLiteral("显示条码文字"), barcodeText_ = new QCheckBox);
    properties_ = group;

    // Text edits apply once editing finishes rather than on every keystroke, while spin boxes,
    // check boxes and combos apply on every change.
    for (QLineEdit* edit : {name_, text_})
        connect(edit, &QLineEdit::editingFinished, this, &LayoutDesigner::applyProperties);
    for (QDoubleSpinBox* box : {x_, y_, width_, height_, size_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &LayoutDesigner::applyProperties);
    for (QCheckBox* box : {bold_, border_, thousands_, barcodeText_})
        connect(box, &QCheckBox::toggled, this, &LayoutDesigner::applyProperties);
    connect(decimals_, &QSpinBox::valueChanged, this, &LayoutDesigner::applyProperties);
    connect(align_, &QComboBox::currentIndexChanged, this, &LayoutDesigner::applyProperties);
    connect(barcodeType_, &QComboBox::currentIndexChanged, this, &LayoutDesigner::applyProperties);
    connect(family_, &QFontComboBox::currentFontChanged, this, &LayoutDesigner::applyProperties);
    // During showSelection this returns at once, because showSelection refills the field list
    // itself. Otherwise the list is refilled under loading_, so clearing it and adding names does
    // not apply an empty field through field_'s signal, and the item is then applied once.
    connect(source_, &QComboBox::currentTextChanged, this, [this] {
        if (loading_)
            return;
        loading_ = true;
        field_->clear();
        field_->addItems(fieldsOf(source_->currentText()));
        loading_ = false;
        applyProperties();
    });
    connect(field_, &QComboBox::currentTextChanged, this, &LayoutDesigner::applyProperties);
    return group;
}

// A source missing from data_ yields the fields of a default-constructed value.
QStringList LayoutDesigner::fieldsOf(const QString& source) const {
    return data_.sources.value(source).fields();
}

void LayoutDesigner::showSelection() {
    const Item* item = model_.selectedItem();
    properties_->setEnabled(item != nullptr);
    if (!item) {
        kind_->setText(QStringLiteral("（未选中）"));
        return;
    }
    // While loading_ is set, every setter below still emits its change signal, but applyProperties
    // ignores it; without the flag, the first setter would write the half-filled panel onto the
    // item.
    loading_ = true;
    kind_->setText(itemKindName(item->kind));
    name_->setText(item->name);
    text_->setText(item->text);
    const bool isBarcode = item->kind == ItemKind::Barcode;
    // A barcode encodes its field's value, or its text when no field is named.
    text_->setEnabled(item->kind == ItemKind::Text || item->kind == ItemKind::PageNumber || isBarcode);
    // Only Label items have an editable name.
    name_->setEnabled(item->kind == ItemKind::Label);
    const bool isField = item->kind == ItemKind::Field || isBarcode;
    source_->setEnabled(isField);
    field_->setEnabled(isField);
    // For other kinds the two combos keep the previous item's contents while disabled;
    // applyProperties does not read them for those kinds.
    if (isField) {
        source_->setCurrentText(item->source);
        field_->clear();
        field_->addItems(fieldsOf(item->source));
        field_->setCurrentText(item->field);
    }
    x_->setValue(item->rect.x());
    y_->setValue(item->rect.y());
    width_->setValue(item->rect.width());
    height_->setValue(item->rect.height());
    family_->setCurrentFont(QFont(item->font.family));
    size_->setValue(item->font.pointSize);
    bold_->setChecked(item->font.bold);
    // The HAlign value is used as the combo index, so the three entries must stay in the enum's
    // order.
    align_->setCurrentIndex(static_cast<int>(item->align));
    border_->setChecked(item->border);
    decimals_->setValue(item->format.decimals);
    thousands_->setChecked(item->format.thousands);
    barcodeType_->setEnabled(isBarcode);
    barcodeText_->setEnabled(isBarcode);
    barcodeType_->setCurrentIndex(barcodeType_->findData(static_cast<int>(item->barcode)));
    barcodeText_->setChecked(item->barcodeText);
    loading_ = false;
}

// Works on a copy of the selected item: every widget is read into it and the whole item replaces
// the selection in one updateSelected call. Name and text are copied for every kind, the source
// and field only for fields and barcodes, and the barcode settings only for barcodes.
void LayoutDesigner::applyProperties() {
    const Item* current = model_.selectedItem();
    if (loading_ || !current)
        return;
    Item item = *current;
    item.name = name_->text();
    item.text = text_->text();
    if (item.kind == ItemKind::Field || item.kind == ItemKind::Barcode) {
        item.source = source_->currentText();
        item.field = field_->currentText().trimmed();
    }
    if (item.kind == ItemKind::Barcode) {
        item.barcode = static_cast<BarcodeType>(barcodeType_->currentData().toInt());
        item.barcodeText = barcodeText_->isChecked();
    }
    item.rect = QRectF(x_->value(), y_->value(), width_->value(), height_->value());
    item.font.family = family_->currentFont().family();
    item.font.pointSize = size_->value();
    item.font.bold = bold_->isChecked();
    // currentIndex is -1 when the combo has no current entry; clamping turns that into the first
    // alignment.
    item.align = static_cast<HAlign>(std::max(0, align_->currentIndex()));
    item.border = border_->isChecked();
    item.format.decimals = decimals_->value();
    item.format.thousands = thousands_->isChecked();
    model_.updateSelected(item);
    canvas_->refresh();
}

// The new item is placed 2 mm inside the left margin and 1 mm below the top of the current band;
// for example, a left margin of 10 and a band top of 30 give (12, 31).
void LayoutDesigner::addItem(ItemKind kind) {
    const int band = model_.currentBand();
    model_.addItem(kind, QPointF(model_.layout().page.marginLeft + 2, model_.bandTop(band) + 1));
    canvas_->refresh();
    showSelection();
}

void LayoutDesigner::editPage() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(&dialog);
    // The page and the label sheet are copies; nothing reaches the model unless the dialog is
    // accepted and every check below passes.
    PageSetup page = model_.layout().page;
    // Each box is paired with the double it edits in the copies, so one loop writes all the values
    // back after OK.
    struct Bound {
        QDoubleSpinBox* box;
        double* value;
    };
    QList<Bound> bounds;
    auto length = [&](const QString& caption, double* value) {
        QDoubleSpinBox* box = lengthBox(2000);
        box->setValue(*value);
        addRow(form, caption, box);
        bounds << Bound{box, value};
    };
    length(QStringLiteral("纸宽"), &page.width);
    length(QStringLiteral("纸高"), &page.height);
    length(QStringLiteral("上边距"), &page.marginTop);
    length(QStringLiteral("下边距"), &page.marginBottom);
    length(QStringLiteral("左边距"), &page.marginLeft);
    length(QStringLiteral("右边距"), &page.marginRight);
    LabelSheet labels = model_.layout().labels;
    QSpinBox* columns = nullptr;
    QSpinBox* rows = nullptr;
    QList<double> heights;
    // Label layouts show the label size, counts and gaps; band heights are offered only for
    // layouts without labels.
    if (labels.active()) {
        length(QStringLiteral("标签宽"), &labels.width);
        length(QStringLiteral("标签高"), &labels.height);
        auto count = [&](const QString& caption, int value) {
            auto* box = new QSpinBox;
            box->setRange(1, 50);
            box->setValue(value);
            addRow(form, caption, box);
            return box;
        };
        columns = count(QStringLiteral("每行标签数"), labels.columns);
        rows = count(QStringLiteral("每页标签行数"), labels.rows);
        length(QStringLiteral("左右间距"), &labels.gapX);
        length(QStringLiteral("上下间距"), &labels.gapY);
    } else {
        // heights is filled completely before any pointer into it is taken, since growing the list
        // afterwards could move its elements.
        for (const Band& band : model_.layout().bands)
            heights << band.height;
        for (qsizetype b = 0; b < heights.size(); ++b)
            length(bandKindName(model_.layout().bands.at(b).kind) + QStringLiteral("高度"), &heights[b]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel discards every change made in the dialog.
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const Bound& b : bounds)
        *b.value = b.box->value();
    // Margins that leave no content width or height reject the whole dialog's changes, including
    // any label and band edits.
    if (page.contentWidth() <= 0 || page.contentHeight() <= 0) {
        dialogs_.ShowWarning(QStringLiteral("页边距超出了纸张大小！"));
        return;
    }
    // columns is set only when the label rows were built.
    if (columns) {
        labels.columns = columns->value();
        labels.rows = rows->value();
        // The size boxes allow 0, so the sheet may no longer be active after editing.
        if (!labels.active()) {
            dialogs_.ShowWarning(QStringLiteral("标签的宽和高必须大于0！"));
            return;
        }
        // A non-empty text from labelSheetProblem is shown as the warning and nothing is applied.
        if (const QString problem = labelSheetProblem(labels, page); !problem.isEmpty()) {
            dialogs_.ShowWarning(problem + QStringLiteral("！"));
            return;
        }
        model_.setLabels(labels);
    }
    model_.setPage(page);
    // For label layouts heights is empty, so no band changes.
    for (qsizetype b = 0; b < heights.size(); ++b)
        model_.setBandHeight(static_cast<int>(b), heights.at(b));
    canvas_->refresh();
}

// Previews the layout as it stands in the model, unsaved edits included, with the designer's data.
void LayoutDesigner::preview() {
    showPrintPreview(this, dialogs_, model_.layout(), data_);
}

// A failed save is reported to the operator and turned into false, so no exception leaves a tool
// bar slot or reject.
bool LayoutDesigner::save() {
    try {
        model_.save();
        return true;
    } catch (const std::exception& e) {
        dialogs_.ShowError(errorText(e));
        return false;
    }
}

// A modified layout prompts the operator. Answering yes and failing to save keeps the designer
// open, while answering no closes it without saving.
void LayoutDesigner::reject() {
    if (model_.isModified() && dialogs_.AskYesNo(QStringLiteral("打印格式已修改，保存吗？")) && !save())
        return;
    QDialog::reject();
}

} // namespace qv::layout
