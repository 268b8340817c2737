/*
 * Builds the edit boxes of a master-data window and binds them to its controller. layoutPage calls
 * create for each field of a page; create makes a line edit, plus a "…" button for pick fields,
 * each keyed by lower-cased column. Typed text goes to the controller through setValue. The
 * controller's currentChanged and valuesChanged signals refill every box, and stateChanged enables
 * or disables them. The refreshing_ flag stops a refill from being written back as input.
 */
#include "masterdata/ui/fieldboxes.h"

#include "core/schema.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

namespace qv {

FieldBoxes::FieldBoxes(MasterDataController& controller, QWidget* owner)
    : QObject(owner), controller_(controller), owner_(owner) {
    // A new current row and a changed value (for example after a pick) both refill the boxes; only
    // the editing state decides which boxes accept input.
    connect(&controller_, &MasterDataController::currentChanged, this, &FieldBoxes::refreshValues);
    connect(&controller_, &MasterDataController::valuesChanged, this, &FieldBoxes::refreshValues);
    connect(&controller_, &MasterDataController::stateChanged, this, &FieldBoxes::refreshStates);
}

QWidget* FieldBoxes::create(const MasterField& field) {
    const MasterDef& def = controller_.def();
    auto* box = new QLineEdit(owner_);
    box->setObjectName("box_" + field.column);
    box->setAccessibleName(plainLabel(field.label));
    // Only free-text input is capped at the database column width; a width of zero or less leaves
    // the box unlimited.
    if (field.kind == FieldKind::Text || (field.kind == FieldKind::Pick && field.typed)) {
        const int width = schema::columnWidth(def.table, field.column);
        if (width > 0)
            box->setMaxLength(width);
    }
    if (field.kind == FieldKind::Number || field.kind == FieldKind::Money)
        box->setAlignment(Qt::AlignRight);
    const QString column = field.column;
    // Whatever puts text into the box (typing, pasting, an input method, a
    // screen reader's accessibility interface) is the value; only the box's
    // own refresh from the controller is not an input.
    connect(box, &QLineEdit::textChanged, this, [this, box, column](const QString& text) {
        if (!refreshing_ && !box->isReadOnly())
            controller_.setValue(column, text);
    });
    // Keys are lower-cased so box() and pickButton() find a field whatever the case of the column
    // name passed in.
    boxes_.insert(column.toLower(), box);
    if (field.kind != FieldKind::Pick)
        return box;

    auto* button = new QToolButton(owner_);
    button->setObjectName("pick_" + field.column);
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("选择") + plainLabel(field.label));
    button->setAccessibleName(QStringLiteral("选择") + plainLabel(field.label));
    connect(button, &QToolButton::clicked, this, [this, column] { controller_.pick(column); });
    buttons_.insert(column.toLower(), button);
    // For a pick field the caller gets a row holding the box and the button, so a caption's buddy
    // must be the box from box(), not the returned widget.
    auto* row = new QWidget(owner_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box, 1);
    layout->addWidget(button);
    return row;
}

QGridLayout* FieldBoxes::layoutPage(int page, int perRow) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int n = 0;
    for (const MasterField& field : controller_.def().fields) {
        if (field.page != page || field.kind == FieldKind::Flag)
            continue;
        QWidget* input = create(field);
        auto* label = new QLabel(field.label, owner_);
        label->setBuddy(box(field.column));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each field takes a caption column and a box column. With perRow 3, the fifth field (n 4)
        // goes to row 1, with its caption in grid column 2 and its box in column 3.
        const int row = n / perRow;
        const int column = (n % perRow) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(input, row, column + 1);
        grid->setColumnStretch(column + 1, 1);
        ++n;
    }
    return grid;
}

void FieldBoxes::refreshValues() {
    // setText below emits textChanged; the rollback keeps refreshing_ true until return, so those
    // signals are not sent back to the controller as typing.
    const QScopedValueRollback<bool> refreshing(refreshing_, true);
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const QString text = controller_.displayText(it.key());
        // Only a changed text is set, and the cursor goes to 0 so a long value shows its start.
        if (it.value()->text() != text) {
            it.value()->setText(text);
            it.value()->setCursorPosition(0);
        }
    }
}

void FieldBoxes::refreshStates() {
    const MasterControlStates s = controller_.controlStates();
    const MasterDef& def = controller_.def();
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const MasterField* field = def.field(it.key());
        const bool isCode = it.key() == def.codeColumn.toLower();
        const bool enabled = isCode ? s.codeBox : s.editBoxes;
        // A pick field without typing stays enabled but read-only, so its value can only come from
        // its button.
        const bool pickOnly = field && field->kind == FieldKind::Pick && !field->typed;
        it.value()->setEnabled(enabled);
        it.value()->setReadOnly(!enabled || pickOnly);
    }
    for (QToolButton* button : std::as_const(buttons_))
        button->setEnabled(s.editBoxes);
}

} // namespace qv
