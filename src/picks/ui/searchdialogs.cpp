/*
 * Builds the two search dialogs over a form that they hold by reference and write back into.
 * BillSearchDialog lays out a date range row, one row per pick condition and a state row on one
 * grid. A condition's name changes at once through the form's choose. The ticks, dates and state
 * reach the form only when the search button runs confirm. ListSearchDialog likewise copies its
 * boxes' texts into the form only on its search button.
 */
#include "picks/ui/searchdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Date inputs show and take year-month-day text and can open a calendar.
QDateEdit* dateEdit(const QDate& date, const QString& accessibleName, QWidget* parent) {
    auto* edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setAccessibleName(accessibleName);
    return edit;
}

// The stretch before the button pushes it to the right end of the row.
QHBoxLayout* rightAligned(QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

} // namespace

BillSearchDialog::BillSearchDialog(BillSearchForm& form, QWidget* parent)
    : PickDialog(form.dialogName, form.title, parent), form_(form) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // Columns 1 and 3 hold the two date inputs, so only they take spare width; the ticks and the
    // label between the dates keep their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    dateTick_ = new QCheckBox(QStringLiteral("制单日期"), this);
    dateTick_->setChecked(form.dateTicked);
    from_ = dateEdit(form.from, QStringLiteral("制单日期 从"), this);
    to_ = dateEdit(form.to, QStringLiteral("制单日期 至"), this);
    grid->addWidget(dateTick_, 0, 0);
    grid->addWidget(from_, 0, 1);
    auto* until = new QLabel(QStringLiteral("至"), this);
    until->setBuddy(to_);
    grid->addWidget(until, 0, 2, Qt::AlignCenter);
    grid->addWidget(to_, 0, 3);

    // Row 0 holds the date range, so condition rows start at 1 and line ends one past the last of
    // them. With two conditions they fill rows 1 and 2, and the state row sits on row 3.
    int line = 1;
    for (int i = 0; i < form.conditions.size(); ++i, ++line) {
        const BillSearchPick& c = form.conditions[i];
        Row row{new QCheckBox(c.label, this), new QLineEdit(c.name, this)};
        row.tick->setObjectName("tick_" + c.column);
        row.tick->setChecked(c.ticked);
        row.name->setObjectName("name_" + c.column);
        // The name cannot be typed: it changes only through the pick button, which has the form
        // choose a value.
        row.name->setReadOnly(true);
        row.name->setAccessibleName(c.label.simplified());
        auto* pick = new QPushButton(QStringLiteral(":::"), this);
        pick->setObjectName("pick_" + c.column);
        pick->setAccessibleName(QStringLiteral("选择") + c.label.simplified());
        pick->setToolTip(pick->accessibleName());
        // The width of the button text plus 24 pixels of padding.
        pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral(":::")) + 24);
        for (QWidget* w :
             {static_cast<QWidget*>(row.tick), static_cast<QWidget*>(row.name), static_cast<QWidget*>(pick)})
            w->setEnabled(c.enabled);
        grid->addWidget(row.tick, line, 0);
        grid->addWidget(row.name, line, 1, 1, 3);
        grid->addWidget(pick, line, 4);
        // i is captured by value, so each button picks its own condition. rows_[i] matches
        // form.conditions[i] because rows are appended in the same order.
        connect(pick, &QPushButton::clicked, this, [this, i] { choose(i); });
        rows_ << row;
    }

    stateTick_ = new QCheckBox(QStringLiteral("单据状态"), this);
    stateTick_->setChecked(form.stateTicked);
    state_ = new QComboBox(this);
    state_->addItems(form.stateLabels);
    state_->setCurrentIndex(form.state);
    state_->setAccessibleName(QStringLiteral("单据状态"));
    grid->addWidget(stateTick_, line, 0);
    grid->addWidget(state_, line, 1);

    auto* search = new QPushButton(QStringLiteral("查 找"), this);
    search->setObjectName("search");
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &BillSearchDialog::confirm);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addSpacing(8);
    layout->addLayout(rightAligned(search));
    enableEnterMovesFocus();
    setMinimumWidth(460);
}

void BillSearchDialog::choose(int i) {
    form_.choose(i);
    // The form has already set the new name; the cursor goes to the start so a long name shows its
    // beginning.
    rows_[i].name->setText(form_.conditions[i].name);
    rows_[i].name->setCursorPosition(0);
}

// Every control's state is copied into the form before accept, so the caller finds the choices in
// the form after an accepted exec.
void BillSearchDialog::confirm() {
    form_.dateTicked = dateTick_->isChecked();
    form_.from = from_->date();
    form_.to = to_->date();
    for (int i = 0; i < rows_.size(); ++i)
        form_.conditions[i].ticked = rows_[i].tick->isChecked();
    form_.stateTicked = stateTick_->isChecked();
    form_.state = state_->currentIndex();
    accept();
}

ListSearchDialog::ListSearchDialog(ListSearchForm& form, QWidget* parent)
    : PickDialog(form.dialogName, form.title, parent), form_(form) {
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    for (int i = 0; i < form.fields.size(); ++i) {
        auto* box = new QLineEdit(form.fields[i].text, this);
        box->setObjectName("box_" + form.fields[i].column);
        grid->addWidget(buddyLabel(form.fields[i].label, box, this), i, 0);
        grid->addWidget(box, i, 1);
        boxes_ << box;
    }
    auto* search = new QPushButton(QStringLiteral("查找"), this);
    search->setObjectName("search");
    // The texts reach the form only here; any other way of closing leaves the fields as they were.
    connect(search, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < boxes_.size(); ++i)
            form_.fields[i].text = boxes_[i]->text();
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(rightAligned(search));
    enableEnterMovesFocus();
    setMinimumWidth(360);
}

} // namespace qv
