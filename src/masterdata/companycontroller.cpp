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

const QString kCodeColumn = QStringLiteral("单位编码");
const QString kFirstCode = QStringLiteral("0001");

QString countText(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15);
}

} // namespace

CompanyController::CompanyController(DmData& data, Dialogs& dialogs, bool mayChangeClosingDate)
    : data_(data), dialogs_(dialogs), mayChangeClosingDate_(mayChangeClosingDate) {}

const QList<CompanyField>& CompanyController::fields() {
    static const QList<CompanyField> all = {
        {"单位编码", "单 位 编 码", false},          {"单位名称", "单 位 名 称", false},
        {"地址电话", "地 址 电 话", false},          {"税务登记号", "税务登记号", false},
        {"开户银行及帐号", "开户银行及帐号", false}, {"FHPrintCount", "销售单据打印行数", true},
        {"CKPrintCount", "仓库单据打印行数", true},  {"CGPrintCount", "采购单据打印行数", true},
    };
    return all;
}

void CompanyController::open() {
    QSqlQuery query = runSql(data_.cntRemote(), "SELECT * FROM DanWei ORDER BY " + kCodeColumn);
    values_.clear();
    stored_ = query.next();
    if (stored_) {
        const QSqlRecord row = query.record();
        for (const CompanyField& f : fields())
            values_.insert(f.column,
                           f.lineCount ? countText(row.value(f.column)) : row.value(f.column).toString());
    }
    storedCode_ = values_.value(kCodeColumn);
    controls_ = readBusinessControls(data_.cntRemote());
    storedClosingDate_ = controls_.closingDate;
    editing_ = false;
    Q_EMIT valuesChanged();
    Q_EMIT stateChanged();
}

void CompanyController::setText(const QString& column, const QString& text) {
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
    if (!stored_) {
        values_.clear();
        values_.insert(kCodeColumn, kFirstCode);
        Q_EMIT valuesChanged();
    }
    editing_ = true;
    Q_EMIT stateChanged();
}

bool CompanyController::check() {
    if (controls_.closingDate != storedClosingDate_ && !mayChangeClosingDate_) {
        dialogs_.ShowWarning(QStringLiteral("没有取消记帐的权限，不能修改关帐日期！"));
        return false;
    }
    for (const CompanyField& f : fields()) {
        const QString text = values_.value(f.column).trimmed();
        if (f.lineCount) {
            const TypedNumber typed = parseTypedNumber(text, 0);
            const int count = typed.ok() ? static_cast<int>(typed.value) : 0;
            if (!typed.ok() || count < 1 || count > kMaxPrintLines) {
                dialogs_.ShowWarning(
                    QStringLiteral("%1必须是1到%2之间的整数!").arg(f.label).arg(kMaxPrintLines));
                return false;
            }
            continue;
        }
        const int width = schema::columnWidth(QStringLiteral("DanWei"), f.column);
        if (width > 0 && values_.value(f.column).size() > width) {
            dialogs_.ShowWarning(QStringLiteral("%1不能超过%2个字符!").arg(plainLabel(f.label)).arg(width));
            return false;
        }
    }
    return true;
}

bool CompanyController::save() {
    if (!editing_ || !check())
        return false;
    SqlParams values;
    QStringList columns, placeholders, assignments;
    for (int i = 0; i < fields().size(); ++i) {
        const CompanyField& f = fields()[i];
        const QString name = QStringLiteral("v%1").arg(i);
        values.insert(name, f.lineCount ? QVariant(parseTypedNumber(values_.value(f.column)).value)
                                        : QVariant(values_.value(f.column)));
        columns << f.column;
        placeholders << u':' + name;
        if (f.column != kCodeColumn)
            assignments << f.column + " = :" + name;
    }
    const QList<std::pair<QString, QVariant>> controlValues = {
        {"NegStockCtl", levelText(controls_.negativeStock, false)},
        {"CreditCtl", levelText(controls_.credit, true)},
        {"CloseDate", controls_.closingDate.isValid()
                          ? QVariant(controls_.closingDate.toString(QStringLiteral("yyyyMMdd")))
                          : QVariant(QMetaType::fromType<QString>())}};
    for (const auto& [column, value] : controlValues) {
        values.insert(column, value);
        columns << column;
        placeholders << u':' + column;
        assignments << column + " = :" + column;
    }
    try {
        if (stored_) {
            values.remove(QStringLiteral("v0")); // the code is never written
            values.insert(QStringLiteral("code"), storedCode_);
            runSql(data_.cntRemote(),
                   "UPDATE DanWei SET " + assignments.join(", ") + " WHERE " + kCodeColumn + " = :code",
                   values);
        } else {
            runSql(data_.cntRemote(),
                   "INSERT INTO DanWei (" + columns.join(", ") + ") VALUES (" + placeholders.join(", ") + ")",
                   values);
        }
    } catch (const DbError& e) {
        dialogs_.ShowError(e.message());
        return false;
    }
    open();
    return true;
}

} // namespace qv
