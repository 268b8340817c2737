/*
 * Presents the controller's lines as a table for BillGrid. Each column kind is read from the line
 * record or computed by the controller, and stored base-unit figures are converted by the line's
 * unit factor. Edits go back to the controller as text. Resets the controller asks for wait while
 * any GridWork is alive and run from the event loop once the last one ends, and the row count the
 * view sees changes only inside a reset.
 */
#include "goodsbills/ui/billlinesmodel.h"

#include <QBrush>
#include <QColor>
#include <QTimer>
#include <cmath>

namespace qv {

// The number is rounded to maxDecimals, then trailing zeros are dropped down to minDecimals, and a
// leftover "-0" shows as 0. Example: 12.5 with 2 and 6 gives 12.500000 and then 12.50; 3 with 0
// and 6 loses every decimal and the point, giving 3.
QString formatGridNumber(double value, int minDecimals, int maxDecimals) {
    QString text = formatMoney(value, maxDecimals);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text;
    qsizetype keep = text.size();
    while (keep > point + 1 + minDecimals && text.at(keep - 1) == u'0')
        --keep;
    if (keep == point + 1)
        --keep; // no decimals left: no point either
    text.truncate(keep);
    return text == u"-0" ? QStringLiteral("0") : text;
}

BillLinesModel::BillLinesModel(GoodsBillController& controller, DeferringDialogs& dialogs, QObject* parent)
    : QAbstractTableModel(parent), controller_(controller), dialogs_(dialogs) {
    // rows_ caches the count the view was last told about and changes only in resetNow.
    rows_ = controller_.lineCount();
    connect(&controller_, &GoodsBillController::billChanged, this, &BillLinesModel::requestReset);
    connect(&controller_, &GoodsBillController::linesReset, this, &BillLinesModel::requestReset);
    connect(&controller_, &GoodsBillController::stateChanged, this, &BillLinesModel::requestReset);
    // Rows at or past rows_ are not signalled, since the view does not yet know them.
    connect(&controller_, &GoodsBillController::lineChanged, this, [this](int row) {
        if (row >= 0 && row < rows_)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

// GridWork nests: each one raises the depth, and only the outermost end acts on a pending reset.
BillLinesModel::GridWork::GridWork(BillLinesModel& model) : model_(model), dialogs_(model.dialogs_) {
    ++model_.workDepth_;
}

BillLinesModel::GridWork::~GridWork() {
    // The reset is queued rather than run here, so the view is not reset from inside the handler
    // that opened this GridWork.
    if (--model_.workDepth_ == 0 && model_.resetPending_)
        QTimer::singleShot(0, &model_, [model = &model_] { model->resetNow(); });
}

void BillLinesModel::requestReset() {
    if (workDepth_ > 0) {
        resetPending_ = true;
        return;
    }
    resetNow();
}

void BillLinesModel::resetNow() {
    // A queued reset can arrive after new work has begun; it then waits, and resetPending_ stays
    // set so that work's end queues it again.
    if (workDepth_ > 0)
        return; // the end of that work resets
    resetPending_ = false;
    beginResetModel();
    rows_ = controller_.lineCount();
    endResetModel();
    // BillGrid answers this by putting the cursor back on the controller's current line.
    Q_EMIT linesReloaded();
}

int BillLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int BillLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(controller_.type().columns.size());
}

QString BillLinesModel::displayText(int row, const LineColumn& c) const {
    const QSqlRecord& line = controller_.line(row);
    const QVariant stored = line.value(c.field);
    const double factor = controller_.unitFactor(row);
    // shown turns a stored base-unit figure into the line's unit with its factor.
    const auto shown = [&](double value) { return c.shownFromStored(value, factor); };
    switch (c.kind) {
    case LineColumnKind::GoodsCode:
    case LineColumnKind::Remark:
        return stored.toString();
    case LineColumnKind::GoodsName:
        return controller_.goodsOf(row).name;
    case LineColumnKind::UnitSpec:
        return controller_.goodsOf(row).unitSpec;
    case LineColumnKind::UnitName:
        return controller_.goodsOf(row).unitName;
    case LineColumnKind::LineUnit:
        return controller_.unitName(row);
    case LineColumnKind::Quantity:
        // Quantities show 0 to 6 decimals, discounts 0 to 4 and prices 2 to 6; an empty stored
        // value shows as an empty cell rather than 0.
        return stored.isNull() ? QString() : formatGridNumber(shown(stored.toDouble()), 0, 6);
    case LineColumnKind::Discount:
        return stored.isNull() ? QString() : formatGridNumber(stored.toDouble(), 0, 4);
    case LineColumnKind::Price:
        return stored.isNull() ? QString() : formatGridNumber(shown(stored.toDouble()), 2, 6);
    case LineColumnKind::Difference:
        return formatGridNumber(shown(controller_.figures(row).qty), 0, 6);
    case LineColumnKind::Amount:
        return formatMoney(controller_.figures(row).amount);
    case LineColumnKind::DueDate:
        return stored.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case LineColumnKind::OpenQty:
        return formatGridNumber(shown(controller_.openQty(row)), 0, 6);
    }
    return {};
}

// What a cell editor starts with: numbers without separators, so that the
// text typed back parses.
QString BillLinesModel::editText(int row, const LineColumn& c) const {
    const QVariant stored = controller_.line(row).value(c.field);
    if (c.isNumber())
        return stored.isNull()
                   ? QString()
                   : QString::number(c.shownFromStored(stored.toDouble(), controller_.unitFactor(row)), 'g',
                                     15);
    if (c.kind == LineColumnKind::LineUnit)
        return controller_.unitName(row);
    if (c.kind == LineColumnKind::DueDate)
        return stored.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return stored.toString();
}

QVariant BillLinesModel::data(const QModelIndex& index, int role) const {
    // Rows are also checked against the controller, which can have fewer lines than rows_ until
    // the pending reset runs.
    if (!index.isValid() || index.row() >= controller_.lineCount() || index.column() >= columnCount())
        return {};
    const LineColumn& c = column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), c);
    case Qt::EditRole:
        return editText(index.row(), c);
    case Qt::TextAlignmentRole: {
        const bool number = c.isNumber() || c.kind == LineColumnKind::Difference ||
                            c.kind == LineColumnKind::Amount || c.kind == LineColumnKind::OpenQty;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::BackgroundRole:
        // While editing, the cells that take no input are set apart.
        if (controller_.isEditing() && !c.editable)
            return QBrush(QColor(0xf0, 0xf0, 0xf0));
        // Gray for columns without input takes precedence over the tint of the line being edited.
        if (controller_.isLineEditing(index.row()))
            return QBrush(QColor(0xff, 0xfb, 0xe6));
        return {};
    case Qt::ToolTipRole:
        if (c.kind == LineColumnKind::GoodsCode && controller_.isEditing())
            return QStringLiteral("输入货品编码，或双击选择货品");
        return {};
    default:
        return {};
    }
}

QVariant BillLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return column(section).caption;
    // Row headers are line numbers counted from 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags BillLinesModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell takes input only while the grid is editable, in an editable column, on a line the
    // controller has.
    if (controller_.controlStates().gridEditable && column(index.column()).editable &&
        index.row() < controller_.lineCount())
        f |= Qt::ItemIsEditable;
    return f;
}

bool BillLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= controller_.lineCount())
        return false;
    // This is held across setLineText, so resets it triggers run after the editor's commit has
    // returned; the controller's answer tells the view whether the text was taken.
    GridWork work(*this);
    return controller_.setLineText(index.row(), column(index.column()).field, value.toString());
}

} // namespace qv
