/*
 * Edits the company record in table DanWei through the remote connection. open() reads the first
 * row by code into opened_ and copies its box texts and business controls into the editable
 * values_ and controls_. edit() turns editing on and seeds the code 0001 when there is no row yet;
 * the setters change only that copy, and only while editing. save() validates with check(), then
 * keeps only the settings that differ between the edited copy and opened_. Inside a transaction it
 * re-reads the row and refuses the save if any of those settings changed there meanwhile;
 * otherwise it updates or inserts, and it re-opens afterwards.
 */
#include "masterdata/companycontroller.h"

#include "core/errors.h"
#include "core/numberinput.h"
#include "core/schema.h"
#include "core/sql.h"
#include "masterdata/masterdef.h"

#include <QSqlRecord>
#include <utility>

namespace qv {

namespace {

// This is the key column. It is written only on insert and never by an UPDATE.
const QString kCodeColumn = QStringLiteral("单位编码");
const QString kFirstCode = QStringLiteral("0001");

QString countText(const QVariant& value) {
    // Line counts are shown with up to 15 significant digits, so a stored 40.0 reads as "40". A
    // null value reads as an empty box.
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15);
}

QVariant closingDateValue(const QDate& date) {
    // A valid date is stored as eight-digit yyyyMMdd text. A null date becomes a null string
    // variant, which stores NULL in the column.
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyyMMdd")))
                          : QVariant(QMetaType::fromType<QString>());
}

} // namespace

CompanyController::CompanyController(DmData& data, Dialogs& dialogs, bool mayChangeClosingDate)
    : data_(data), dialogs_(dialogs), mayChangeClosingDate_(mayChangeClosingDate) {}

const QList<CompanyField>& CompanyController::fields() {
    // The code field comes first. The three fields flagged true are the printed-line counts.
    static const QList<CompanyField> all = {
        {"单位编码", "单 位 编 码", false},          {"单位名称", "单 位 名 称", false},
        {"地址电话", "地 址 电 话", false},          {"税务登记号", "税务登记号", false},
        {"开户银行及帐号", "开户银行及帐号", false}, {"FHPrintCount", "销售单据打印行数", true},
        {"CKPrintCount", "仓库单据打印行数", true},  {"CGPrintCount", "采购单据打印行数", true},
    };
    return all;
}

CompanyController::Settings CompanyController::readSettings(const QSqlDatabase& db, const QString& code,
                                                            bool forUpdate) {
    // Only PostgreSQL gets the FOR UPDATE row lock. Other engines get no lock clause.
    const QString lock =
        forUpdate && engineOf(db) == SqlEngine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    // A null code reads the whole table ordered by code, so the first row is the lowest code. Any
    // other code, including an empty one, selects that exact code.
    QSqlQuery query =
        code.isNull()
            ? runSql(db, "SELECT * FROM DanWei ORDER BY " + kCodeColumn + lock)
            : runSql(db, "SELECT * FROM DanWei WHERE " + kCodeColumn + " = :code" + lock, {{"code", code}});
    Settings settings;
    // Only the first row is used. When there is none, values stay empty and the controls keep
    // their defaults.
    settings.exists = query.next();
    if (settings.exists) {
        const QSqlRecord row = query.record();
        for (const CompanyField& f : fields())
            settings.values.insert(f.column, f.lineCount ? countText(row.value(f.column))
                                                         : row.value(f.column).toString());
        settings.controls = businessControlsOf(row);
    }
    return settings;
}

void CompanyController::open() {
    opened_ = readSettings(data_.cntRemote(), QString(), false);
    stored_ = opened_.exists;
    values_ = opened_.values;
    controls_ = opened_.controls;
    // The code read here is the one a later UPDATE targets, whatever the boxes show by then.
    storedCode_ = values_.value(kCodeColumn);
    editing_ = false;
    Q_EMIT valuesChanged();
    Q_EMIT stateChanged();
}

void CompanyController::setText(const QString& column, const QString& text) {
    // The code is never taken from typing, which keeps storedCode_ and the shown code in step.
    if (editing_ && column != kCodeColumn)
        values_.insert(column, text);
}

void CompanyController::setNegativeStockLevel(ControlLevel level) {
    if (editing_)
        controls_.negativeStock = level;
}

void CompanyController::setCreditLevel(ControlLevel level) {
    if (editing_)
        controls_.credit = level;
}

void CompanyController::setClosingDate(const QDate& date) {
    if (editing_)
        controls_.closingDate = date.isValid() ? date : QDate();
}

void CompanyController::edit() {
    if (editing_)
        return;
    // With no stored row, every box starts empty except the code.
    if (!stored_) {
        values_.clear();
        values_.insert(kCodeColumn, kFirstCode);
        Q_EMIT valuesChanged();
    }
    editing_ = true;
    Q_EMIT stateChanged();
}

bool CompanyController::check() {
    // The date is compared with the one last read. Any change, including clearing it, needs the
    // right.
    if (controls_.closingDate != opened_.controls.closingDate && !mayChangeClosingDate_) {
        dialogs_.ShowWarning(QStringLiteral("没有取消记帐的权限，不能修改关帐日期！"));
        return false;
    }
    for (const CompanyField& f : fields()) {
        const QString text = values_.value(f.column).trimmed();
        if (f.lineCount) {
            const TypedNumber typed = parseTypedNumber(text, 0);
            // The parsed value is cast to int for the range test. So "40" passes, while "0", "100"
            // and unparsable text are refused.
            const int count = typed.ok() ? static_cast<int>(typed.value) : 0;
            if (!typed.ok() || count < 1 || count > kMaxPrintLines) {
                dialogs_.ShowWarning(
                    QStringLiteral("%1必须是1到%2之间的整数!").arg(f.label).arg(kMaxPrintLines));
                return false;
            }
            continue;
        }
        // Text boxes are measured against the schema's column width. A width of 0 or less is
        // treated as no known limit.
        const int width = schema::columnWidth(QStringLiteral("DanWei"), f.column);
        if (width > 0 && values_.value(f.column).size() > width) {
            dialogs_.ShowWarning(QStringLiteral("%1不能超过%2个字符!").arg(plainLabel(f.label)).arg(width));
            return false;
        }
    }
    return true;
}

QList<CompanyController::Setting> CompanyController::settings() const {
    QList<Setting> all;
    for (const CompanyField& f : fields()) {
        // The code is left out because only the INSERT writes it, taken straight from values_.
        if (f.column == kCodeColumn)
            continue;
        const QString column = f.column;
        const QString text = values_.value(column);
        // Each setting carries a comparator for its own column. This lets save() test the same
        // setting across the edited, the opened and the re-read states.
        all.append({column, plainLabel(f.label),
                    f.lineCount ? QVariant(parseTypedNumber(text).value) : QVariant(text),
                    [column](const Settings& a, const Settings& b) {
                        return a.values.value(column) != b.values.value(column);
                    }});
    }
    all.append({QStringLiteral("NegStockCtl"), QStringLiteral("负库存"),
                levelText(controls_.negativeStock, false), [](const Settings& a, const Settings& b) {
                    return a.controls.negativeStock != b.controls.negativeStock;
                }});
    all.append({QStringLiteral("CreditCtl"), QStringLiteral("信用额度控制"),
                levelText(controls_.credit, true),
                [](const Settings& a, const Settings& b) { return a.controls.credit != b.controls.credit; }});
    all.append({QStringLiteral("CloseDate"), QStringLiteral("关帐日期"),
                closingDateValue(controls_.closingDate), [](const Settings& a, const Settings& b) {
                    return a.controls.closingDate != b.controls.closingDate;
                }});
    return all;
}

CompanyController::Settings CompanyController::edited() const {
    // exists is set to true so the edited copy compares like a stored record.
    return {true, values_, controls_};
}

QString CompanyController::changedMeanwhileText(const QStringList& captions) {
    return QStringLiteral("“%1”在本窗口读取后已被其他窗口或工作站修改，本次修改没有保存。"
                          "窗口现在显示的是修改后的设置，请核对后重新编辑。")
        .arg(captions.join(QStringLiteral("”、“")));
}

bool CompanyController::save() {
    if (!editing_ || !check())
        return false;
    const QSqlDatabase db = data_.cntRemote();
    // Only what the operator changed is written: what this window read and
    // left alone may have changed at another workstation since.
    QList<Setting> changed;
    const Settings mine = edited();
    // With no stored row every setting is written. Otherwise, for example, changing only 单位名称
    // yields one setting and one assignment.
    for (const Setting& setting : settings())
        if (!stored_ || setting.differs(mine, opened_))
            changed.append(setting);
    QStringList meanwhile;
    try {
        Transaction transaction(db);
        SqlParams values;
        QStringList columns, placeholders, assignments;
        for (const Setting& setting : std::as_const(changed)) {
            // Parameters are named v0, v1, and so on from the running count, so each name is
            // unique.
            const QString name = QStringLiteral("v%1").arg(values.size());
            values.insert(name, setting.value);
            columns << setting.column;
            placeholders << u':' + name;
            assignments << setting.column + " = :" + name;
        }
        if (stored_) {
            // The row is re-read inside the transaction. On PostgreSQL it stays locked until the
            // transaction ends.
            const Settings now = readSettings(db, storedCode_, true);
            for (const Setting& setting : std::as_const(changed))
                if (!now.exists || setting.differs(now, opened_))
                    meanwhile << setting.caption;
            // If nothing changed, no statement runs, the empty transaction commits and the save
            // still succeeds.
            if (meanwhile.isEmpty() && !changed.isEmpty()) {
                values.insert(QStringLiteral("code"), storedCode_);
                runSql(db,
                       "UPDATE DanWei SET " + assignments.join(", ") + " WHERE " + kCodeColumn + " = :code",
                       values);
            }
        } else {
            // The insert writes the code plus every setting, because with no stored row all
            // settings count as changed.
            values.insert(QStringLiteral("code"), values_.value(kCodeColumn));
            runSql(db,
                   "INSERT INTO DanWei (" + kCodeColumn + ", " + columns.join(", ") + ") VALUES (:code, " +
                       placeholders.join(", ") + ")",
                   values);
        }
        // A refused save leaves the transaction uncommitted.
        if (meanwhile.isEmpty())
            transaction.commit();
    } catch (const DbError& e) {
        // A database error returns before open(), so editing and the typed values stay as they
        // were.
        dialogs_.ShowError(e.message());
        return false;
    }
    // Re-reading refreshes opened_ and ends editing. After a refusal, the window therefore shows
    // the current record and the edit is gone.
    open();
    if (!meanwhile.isEmpty()) {
        dialogs_.ShowWarning(changedMeanwhileText(meanwhile));
        return false;
    }
    return true;
}

} // namespace qv
