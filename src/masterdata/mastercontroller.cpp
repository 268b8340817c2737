/*
 * Drives a generic master-data window described by a MasterDef. Three layouts are handled: a list
 * under a code tree, a tree whose nodes are the rows themselves, and a plain list. While browsing,
 * rows_ holds the loaded records, with current_, tree_ and currentNode_ following the selection.
 * Editing fills values_, keyed by lower-case column, and for goods also unitRows_ and
 * storedUnits_. The flow is open, then selectNode or search to load rows, then add or edit to
 * start editing, then setValue or pick to change values, then save. save validates, writes the row
 * and its units in one transaction, reloads and ends editing. Most browsing calls return at once
 * while editing_ is set.
 */
#include "masterdata/mastercontroller.h"

#include "core/errors.h"
#include "core/money.h"
#include "core/numberinput.h"
#include "core/schema.h"
#include "core/sql.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "posting/billnumbers.h"
#include "posting/recordexists.h"

namespace qv {

namespace {

// Lower-casing lets column names match whatever case MasterDef or the query record uses.
QString key(const QString& column) {
    return column.toLower();
}

bool isNumberKind(FieldKind kind) {
    return kind == FieldKind::Number || kind == FieldKind::Money;
}

// Up to 15 significant digits without trailing zeros, so 2.5 shows as "2.5".
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

// A NULL typed as string, so text columns bind a NULL of the right type.
QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

// The row being edited as the pick routines write into it. A pick that ends
// without a choice takes back only the column it was to write; the rest of
// the operator's input stays.
class MasterDataController::RowTarget : public PickTarget {
public:
    // Saves the column's value at construction. setValue writes any column straight into values_,
    // so one pick may fill several columns, while cancelPendingRow restores only the column the
    // pick was started for.
    RowTarget(MasterDataController& owner, const QString& column)
        : owner_(owner), column_(column), before_(owner.values_.value(key(column))) {}

    void setValue(const QString& column, const QVariant& value) override {
        owner_.values_[key(column)] = value;
    }
    QVariant value(const QString& column) const override { return owner_.value(column); }
    void cancelPendingRow() override { owner_.values_[key(column_)] = before_; }

private:
    MasterDataController& owner_;
    QString column_;
    QVariant before_;
};

MasterDataController::MasterDataController(const MasterDef& def, DmData& data, Dialogs& dialogs, Picks* picks)
    : def_(def), data_(data), dialogs_(dialogs), picks_(picks) {}

TreeTables MasterDataController::treeTables() const {
    return {def_.tree.table, def_.tree.keyColumn, def_.tree.parentColumn, def_.tree.closureTable};
}

// A list-under-tree window loads only the tree and shows an empty list until a node is chosen. The
// other layouts load every row, and a tree window then selects the row of its first root.
void MasterDataController::open() {
    if (def_.family == MasterFamily::ListUnderTree) {
        loadTree();
        rows_.clear();
        current_ = -1;
        listOpen_ = false;
        searchResult_ = false;
        Q_EMIT rowsReset();
        Q_EMIT currentChanged();
        return;
    }
    loadAllRows();
    if (def_.family == MasterFamily::Tree && !tree_.roots.isEmpty())
        setCurrentRow(indexOfCode(tree_.nodes[tree_.roots.first()].code));
}

// currentNode_ starts at the first root, or empty when the tree has none.
void MasterDataController::loadTree() {
    const TreeSource& t = def_.tree;
    tree_ = loadCodeTree(database(), "SELECT * FROM " + t.table, t.keyColumn, t.parentColumn);
    currentNode_ = tree_.roots.isEmpty() ? QString() : tree_.nodes[tree_.roots.first()].code;
    Q_EMIT treeReset();
}

// Replaces rows_ and moves current_ to the first row, or to -1 when there are none. A tree window
// rebuilds its tree from these same rows. The signals follow in the order tree, rows, current.
void MasterDataController::loadRows(const QString& sql, const SqlParams& params) {
    QSqlQuery query = runSql(database(), sql, params);
    rows_.clear();
    while (query.next())
        rows_ << query.record();
    current_ = rows_.isEmpty() ? -1 : 0;
    if (def_.family == MasterFamily::Tree) {
        tree_ = buildCodeTree(rows_, def_.codeColumn, def_.parentColumn);
        Q_EMIT treeReset();
    }
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
}

// currentNode_ follows whichever row loadRows made current.
void MasterDataController::loadAllRows() {
    loadRows("SELECT * FROM " + def_.table + " ORDER BY " + def_.order);
    currentNode_ = currentCode();
}

// Ignored while editing. Outside list-under-tree only the current row moves, and an unknown code
// gives -1, which setCurrentRow ignores. Otherwise the list shows rows whose parent is any Self_no
// the closure table lists under this node.
void MasterDataController::selectNode(const QString& code) {
    if (editing_)
        return;
    if (def_.family != MasterFamily::ListUnderTree) {
        setCurrentRow(indexOfCode(code));
        return;
    }
    currentNode_ = code;
    listOpen_ = true;
    searchResult_ = false;
    const TreeSource& t = def_.tree;
    loadRows("SELECT * FROM " + def_.table + " WHERE " + def_.parentColumn + " IN (SELECT Self_no FROM " +
                 t.closureTable + " WHERE Indirect_no = :node) ORDER BY " + def_.order,
             {{"node", code}});
}

// Cancelling the form leaves the list as it was. The default ORDER BY is passed only when the form
// gives no condition.
void MasterDataController::search() {
    if (editing_ || !picks_ || def_.search == SearchKind::None)
        return;
    ListSearchForm form = def_.search == SearchKind::Goods  ? SearchFilters::goodsSearchForm()
                          : def_.search == SearchKind::Cust ? SearchFilters::custSearchForm()
                                                            : SearchFilters::supplierSearchForm();
    if (!picks_->ui().showListSearch(form))
        return;
    const SqlCondition clause = form.clause();
    const QString order = clause.isEmpty() ? " ORDER BY " + def_.order : QString();
    listOpen_ = true;
    searchResult_ = true;
    loadRows(clause.sql("SELECT * FROM " + def_.table, order), clause.params);
}

// A database error from MakeTree is shown and nothing is reloaded. On success the current node is
// found again by its code after the reload.
void MasterDataController::rebuildTree() {
    if (editing_ || def_.family != MasterFamily::Tree)
        return;
    try {
        MakeTree(database(), treeTables());
    } catch (const DbError& e) {
        dialogs_.ShowError(e.message());
        return;
    }
    const QString code = currentNode_;
    loadAllRows();
    setCurrentRow(indexOfCode(code));
    markChanged();
    dialogs_.ShowInfo(QStringLiteral("树型结构维护成功"));
}

// Ignores editing, out-of-range rows (including -1 from indexOfCode) and the row already current,
// so currentChanged is emitted only on a real move.
void MasterDataController::setCurrentRow(int row) {
    if (editing_ || row < 0 || row >= rowCount() || row == current_)
        return;
    current_ = row;
    if (def_.family == MasterFamily::Tree)
        currentNode_ = currentCode();
    Q_EMIT currentChanged();
}

// A linear scan with exact string comparison. Returns the first match, or -1.
int MasterDataController::indexOfCode(const QString& code) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].value(def_.codeColumn).toString() == code)
            return i;
    return -1;
}

QString MasterDataController::currentCode() const {
    return current_ >= 0 ? rows_[current_].value(def_.codeColumn).toString() : QString();
}

// row must be a valid index. A name column is looked up from its code column, and a column the
// record lacks gives null.
QVariant MasterDataController::cellValue(int row, const QString& column) const {
    const QSqlRecord& record = rows_.at(row);
    if (const NameColumn* name = def_.nameColumnOf(column))
        return lookups().name(name->table, record.value(name->codeColumn).toString());
    return record.contains(column) ? record.value(column) : QVariant();
}

QString MasterDataController::cellText(int row, const QString& column) const {
    const QVariant value = cellValue(row, column);
    const MasterField* field = def_.field(column);
    if (!field || value.isNull() || !isNumberKind(field->kind))
        return value.toString();
    return field->kind == FieldKind::Money ? formatPrice(value.toDouble()) : numberText(value.toDouble());
}

// A name column resolves through value() of its code column, so while editing the name follows the
// edited code. Otherwise editing reads values_, and browsing reads the current row, or null when
// there is none.
QVariant MasterDataController::value(const QString& column) const {
    if (const NameColumn* name = def_.nameColumnOf(column))
        return lookups().name(name->table, value(name->codeColumn).toString());
    if (editing_)
        return values_.value(key(column));
    if (current_ < 0 || !rows_[current_].contains(column))
        return {};
    return rows_[current_].value(column);
}

// A pick field shows its companion column. Text typed into a number field is returned as typed.
// Only stored numbers are formatted.
QString MasterDataController::displayText(const QString& column) const {
    const MasterField* field = def_.field(column);
    if (field && field->kind == FieldKind::Pick && !field->shown.isEmpty())
        return value(field->shown).toString();
    const QVariant v = value(column);
    if (!field || !isNumberKind(field->kind) || v.isNull() || v.typeId() == QMetaType::QString)
        return v.toString();
    return field->kind == FieldKind::Money ? formatPrice(v.toDouble(), false) : numberText(v.toDouble());
}

void MasterDataController::setValue(const QString& column, const QVariant& value) {
    if (editing_)
        values_[key(column)] = value;
}

// Allowed only while editing, for a Pick field with picks available. valuesChanged is emitted
// whether or not something was picked.
bool MasterDataController::pick(const QString& column) {
    const MasterField* field = def_.field(column);
    if (!editing_ || !picks_ || !field || field->kind != FieldKind::Pick)
        return false;
    RowTarget target(*this, field->column);
    const bool picked = picks_->pick(field->pick, target, field->column);
    Q_EMIT valuesChanged();
    return picked;
}

// values_ takes every stored column plus the row key. A new row starts all null. Stored numbers
// become doubles, which checkFields later tells apart from typed text. For an existing row
// current_ must be valid. storedUnits_ is the baseline unitChangeRefusal compares against.
void MasterDataController::startEditing(bool newRow) {
    values_.clear();
    QStringList columns = def_.storedColumns();
    columns << def_.rowKey;
    for (const QString& column : std::as_const(columns)) {
        QVariant v;
        if (!newRow && rows_[current_].contains(column))
            v = rows_[current_].value(column);
        const MasterField* field = def_.field(column);
        if (field && isNumberKind(field->kind) && !v.isNull())
            v = v.toDouble();
        values_.insert(key(column), v);
    }
    unitRows_.clear();
    storedUnits_.clear();
    if (def_.hasUnits && !newRow)
        storedUnits_ = goodsUnits(database(), currentCode().trimmed());
    for (const GoodsUnit& unit : std::as_const(storedUnits_))
        unitRows_ << typedUnit(unit);
    editing_ = true;
    newRow_ = newRow;
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

void MasterDataController::endEditing() {
    editing_ = false;
    newRow_ = false;
    values_.clear();
    unitRows_.clear();
    storedUnits_.clear();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

// A list-under-tree window first opens the current node's list, so the new row joins it and takes
// that node as its parent. Only the Generated rule refuses an empty generated code; other untyped
// rules go on with it. currentChanged is emitted again because the code and parent were set after
// startEditing.
void MasterDataController::add() {
    if (editing_)
        return;
    if (def_.family == MasterFamily::ListUnderTree && !listOpen_ && !currentNode_.isEmpty())
        selectNode(currentNode_);
    QString code;
    if (def_.codeRule != CodeRule::Typed) {
        code = MakeCode4(database(), def_.table, def_.codeColumn);
        if (code.isEmpty() && def_.codeRule == CodeRule::Generated) {
            dialogs_.ShowWarning(QStringLiteral("不能生成新的%1，请检查已有的编码!").arg(def_.codeLabel));
            return;
        }
    }
    startEditing(true);
    values_[key(def_.codeColumn)] = code;
    if (def_.family == MasterFamily::ListUnderTree)
        values_[key(def_.parentColumn)] = currentNode_;
    else if (def_.family == MasterFamily::Tree)
        values_[key(def_.parentColumn)] = def_.newParent;
    Q_EMIT currentChanged();
}

void MasterDataController::edit() {
    if (editing_)
        return;
    if (def_.family == MasterFamily::ListUnderTree && !listOpen_ && !currentNode_.isEmpty())
        selectNode(currentNode_);
    if (current_ < 0)
        return;
    if (!def_.protectedCode.isEmpty() && currentCode().trimmed() == def_.protectedCode) {
        dialogs_.ShowWarning(def_.protectedEditText);
        return;
    }
    startEditing(false);
}

void MasterDataController::cancel() {
    if (editing_)
        endEditing();
}

// An empty code is refused here only when code length is not checked; otherwise IsValidCodeLength
// decides. The duplicate tests run in order, and the first hit is reported.
bool MasterDataController::checkNewCode(const QString& code) {
    if (code.isEmpty() && !def_.checkCodeLength) {
        dialogs_.ShowWarning(QStringLiteral("%1不能为空!").arg(def_.codeLabel));
        return false;
    }
    for (const ExistenceTest& test : def_.duplicateTests) {
        if (recordExistsOrThrow(database(), test.table, test.column, code, test.extraCondition)) {
            dialogs_.ShowWarning(test.message);
            return false;
        }
    }
    if (def_.checkCodeLength && !IsValidCodeLength(code)) {
        dialogs_.ShowWarning(def_.codeLengthText);
        return false;
    }
    return true;
}

// Each stored column at position i is bound as v<i>, the names writeRow uses. A number that is
// still text is parsed, while a stored double skips parsing. Every number must fit the money
// column. Text must fit the schema width, and a field with choices accepts only one of them,
// trimmed, or blank. For example, the columns [code, name, price] bind v0, v1 and v2.
bool MasterDataController::checkFields(SqlParams& values) {
    const QStringList columns = def_.storedColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString& column = columns[i];
        const MasterField* field = def_.field(column);
        const FieldKind kind = field ? field->kind : FieldKind::Text;
        const QString label = field ? plainLabel(field->label) : column;
        const QVariant v = values_.value(key(column));
        QVariant bound;
        if (isNumberKind(kind)) {
            double number = v.toDouble();
            if (v.isNull() || v.typeId() == QMetaType::QString) {
                // A blank number is 0.
                const TypedNumber typed = parseTypedNumber(v.toString());
                if (typed.status == TypedNumber::Status::NotANumber) {
                    dialogs_.ShowWarning(QStringLiteral("%1必须是数字!").arg(label));
                    return false;
                }
                if (typed.status == TypedNumber::Status::TooLarge) {
                    dialogs_.ShowWarning(numberTooLargeText(label));
                    return false;
                }
                number = typed.value;
            }
            if (!fitsMoneyColumn(number)) {
                dialogs_.ShowWarning(numberTooLargeText(label));
                return false;
            }
            // Prices are kept as the money columns hold them, to 4 decimals;
            // only amounts are brought to the cent.
            bound = kind == FieldKind::Money ? roundToColumnScale(number) : number;
        } else if (kind == FieldKind::Flag) {
            bound = v.toBool();
        } else {
            const int width = schema::columnWidth(def_.table, column);
            if (width > 0 && v.toString().size() > width) {
                dialogs_.ShowWarning(QStringLiteral("%1不能超过%2个字符!").arg(label).arg(width));
                return false;
            }
            bound = v.isNull() ? nullText() : QVariant(v.toString());
            const QString typed = v.toString().trimmed();
            if (field && !field->choices.isEmpty() && !typed.isEmpty() && !field->choices.contains(typed)) {
                dialogs_.ShowWarning(QStringLiteral("%1只能是%2，或者不填!")
                                         .arg(label, field->choices.join(QStringLiteral("、"))));
                return false;
            }
            if (field && !field->choices.isEmpty())
                bound = typed;
        }
        values.insert(QStringLiteral("v%1").arg(i), bound);
    }
    return true;
}

// While editing this returns the rows in memory. Otherwise it reads the current goods' units from
// the database on each call.
QList<TypedUnit> MasterDataController::unitRows() const {
    if (!def_.hasUnits)
        return {};
    if (editing_)
        return unitRows_;
    QList<TypedUnit> rows;
    if (current_ >= 0)
        for (const GoodsUnit& unit : goodsUnits(database(), currentCode().trimmed()))
            rows << typedUnit(unit);
    return rows;
}

void MasterDataController::setUnitRows(const QList<TypedUnit>& rows) {
    if (editing_ && def_.hasUnits)
        unitRows_ = rows;
}

// Three stages, and the first problem is shown. The base unit and barcode come from the values
// being edited, not from the stored row.
bool MasterDataController::checkUnits(const QString& code, QList<GoodsUnit>& units) {
    QString problem = parseTypedUnits(unitRows_, units);
    if (problem.isEmpty())
        problem = unitsProblem(database(), code, values_.value(key("Unit_name")).toString().trimmed(),
                               values_.value(key("BarCode")).toString().trimmed(), units);
    if (problem.isEmpty())
        problem = unitChangeRefusal(database(), code, storedUnits_, units);
    if (problem.isEmpty())
        return true;
    dialogs_.ShowWarning(problem);
    return false;
}

// An insert lists the columns in storedColumns order. An update skips the first column and its v0
// value and finds the row by its row key from the current stored record. For example, [Goods_no,
// Goods_name, Price] gives "Goods_name = :v1, Price = :v2".
void MasterDataController::writeRow(const SqlParams& values) {
    const QStringList columns = def_.storedColumns();
    if (newRow_) {
        QStringList placeholders;
        for (int i = 0; i < columns.size(); ++i)
            placeholders << QStringLiteral(":v%1").arg(i);
        runSql(database(),
               "INSERT INTO " + def_.table + " (" + columns.join(", ") + ") VALUES (" +
                   placeholders.join(", ") + ")",
               values);
        return;
    }
    // The code of a stored row never changes.
    QStringList assignments;
    for (int i = 1; i < columns.size(); ++i)
        assignments << QStringLiteral("%1 = :v%2").arg(columns[i]).arg(i);
    SqlParams bound = values;
    bound.remove(QStringLiteral("v0"));
    bound.insert(QStringLiteral("rowKey"), rows_[current_].value(def_.rowKey));
    runSql(database(),
           "UPDATE " + def_.table + " SET " + assignments.join(", ") + " WHERE " + def_.rowKey + " = :rowKey",
           bound);
}

// Every check runs before the transaction opens. A refusal or a database error returns false with
// editing still on, so the operator can correct the input. Only success ends editing.
bool MasterDataController::save() {
    if (!editing_)
        return false;
    // A code stored with invisible spaces could never be typed again.
    const QString code = values_.value(key(def_.codeColumn)).toString().trimmed();
    values_[key(def_.codeColumn)] = code;
    try {
        if (newRow_ && !checkNewCode(code))
            return false;
        SqlParams values;
        if (!checkFields(values))
            return false;
        QList<GoodsUnit> units;
        if (def_.hasUnits && !checkUnits(code, units))
            return false;
        // The row and its units together, or neither.
        Transaction transaction(database());
        writeRow(values);
        if (def_.hasUnits)
            writeGoodsUnits(database(), code, units);
        transaction.commit();
        markChanged();
        reopenAfterSave(code);
    } catch (const DbError& e) {
        dialogs_.ShowError(e.message());
        return false;
    }
    endEditing();
    return true;
}

// An empty record when no row has the code.
QSqlRecord MasterDataController::readRow(const QString& code) const {
    QSqlQuery query =
        runSql(database(), "SELECT * FROM " + def_.table + " WHERE " + def_.codeColumn + " = :code",
               {{"code", code}});
    return query.next() ? query.record() : QSqlRecord();
}

// For a list-under-tree window this gives no reload and no re-sort. editing_ is cleared only
// around setCurrentRow, which otherwise ignores the move, and is then restored for save's
// endEditing.
void MasterDataController::reopenAfterSave(const QString& code) {
    if (def_.family == MasterFamily::ListUnderTree) {
        // The list keeps its rows: the saved one stays where it is, a new
        // one is added at the end, also when its node is another.
        const QSqlRecord saved = readRow(code);
        if (newRow_) {
            rows_ << saved;
            current_ = rowCount() - 1;
        } else {
            rows_[current_] = saved;
        }
        Q_EMIT rowsReset();
        return;
    }
    const bool wasEditing = editing_;
    editing_ = false; // so that the row set may move
    loadAllRows();
    setCurrentRow(indexOfCode(code));
    currentNode_ = currentCode();
    editing_ = wasEditing;
}

// Usage tests check either the code or another column of the row. With keepLastRow set, the last
// row is refused without a message. Owned rows and the row itself are deleted in one transaction.
// Afterwards the current index stays put, or drops to the new last row: deleting index 2 of 3 rows
// selects index 1, and deleting the only row gives -1.
bool MasterDataController::remove() {
    if (editing_ || current_ < 0)
        return false;
    const QString code = currentCode().trimmed();
    if (!def_.protectedCode.isEmpty() && code == def_.protectedCode) {
        dialogs_.ShowWarning(def_.protectedDeleteText);
        return false;
    }
    try {
        for (const ExistenceTest& test : def_.usageTests) {
            const QString value = test.valueColumn.isEmpty()
                                      ? code
                                      : rows_[current_].value(test.valueColumn).toString().trimmed();
            if (recordExistsOrThrow(database(), test.table, test.column, value, test.extraCondition)) {
                dialogs_.ShowWarning(test.message);
                return false;
            }
        }
        if (def_.keepLastRow && sqlScalar(database(), "SELECT count(*) FROM " + def_.table).toInt() <= 1)
            return false;
        Transaction tx(database());
        for (const auto& [table, column] : def_.ownedRows)
            runSql(database(), "DELETE FROM " + table + " WHERE " + column + " = :code", {{"code", code}});
        runSql(database(), "DELETE FROM " + def_.table + " WHERE " + def_.rowKey + " = :rowKey",
               {{"rowKey", rows_[current_].value(def_.rowKey)}});
        tx.commit();
    } catch (const DbError& e) {
        dialogs_.ShowError(e.message());
        return false;
    }
    rows_.removeAt(current_);
    current_ = std::min(current_, rowCount() - 1);
    if (def_.family == MasterFamily::Tree) {
        tree_ = buildCodeTree(rows_, def_.codeColumn, def_.parentColumn);
        currentNode_ = currentCode();
        Q_EMIT treeReset();
    }
    markChanged();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    return true;
}

void MasterDataController::markChanged() {
    for (LookupTable table : def_.changed)
        lookups().markChanged(table);
}

// Editing enables only save, cancel and the edit boxes. The code box is enabled only for a new row
// whose code is typed.
MasterControlStates MasterDataController::controlStates() const {
    MasterControlStates s;
    const bool browsing = !editing_;
    s.add = s.edit = s.remove = browsing;
    s.cancel = s.save = editing_;
    const bool listWindow = def_.family == MasterFamily::ListUnderTree;
    s.print = browsing && listWindow && def_.print.has_value();
    s.exportData = browsing && listWindow;
    s.search = browsing && listWindow && def_.search != SearchKind::None;
    s.rebuild = browsing && def_.family == MasterFamily::Tree;
    s.editBoxes = editing_;
    s.codeBox = editing_ && newRow_ && def_.hasTypedCode();
    s.list = browsing;
    return s;
}

// Number fields of the definition override the pick columns' formats: Money becomes Price and
// Number becomes Number.
DataTable MasterDataController::shapeOf(const MasterDef& def, const QList<PickColumn>& columns) {
    DataTable result{columns, {}, {}};
    for (TableColumn& column : result.columns)
        if (const MasterField* field = def.field(column.field); field && isNumberKind(field->kind))
            // The money fields of master data are prices: kept to 4 decimals.
            column.format = field->kind == FieldKind::Money ? CellFormat::Price : CellFormat::Number;
    return result;
}

// Price columns are rounded to the column scale and other numbers are kept as they are. A null
// number and every non-numeric value become text.
DataTable MasterDataController::table(const QList<PickColumn>& columns) const {
    DataTable result = shapeOf(def_, columns);
    for (int r = 0; r < rowCount(); ++r) {
        QVariantList cells;
        for (const TableColumn& column : result.columns) {
            const QVariant v = cellValue(r, column.field);
            if (isNumeric(column.format) && !v.isNull())
                cells << (column.format == CellFormat::Price ? roundToColumnScale(v.toDouble()) : v.toDouble());
            else
                cells << v.toString();
        }
        result.rows << cells;
    }
    return result;
}

} // namespace qv
