/*
 * Keeps one customer's own price list in memory and writes it back to CustPrice. Loading joins
 * each stored price to its goods row, so every line carries the goods' prices alongside the
 * customer's price, and it records the stored prices in loaded_. Adding goods, removing lines and
 * typing prices change only the in-memory list and set dirty_. Saving compares the list against
 * loaded_ and writes only inserts, updates and deletes in one transaction, then loads again. The
 * two pick targets pass a picker's choice to addGoods or setCustomer, and signals tell the view
 * what to redraw.
 */
#include "masterdata/custprices.h"

#include "core/errors.h"
#include "core/money.h"
#include "core/numberinput.h"
#include "core/sql.h"
#include "picks/picks.h"

#include <QSet>
#include <QSqlQuery>

namespace qv {

namespace {

// The same caption names the grid's price column and appears in the too-large warning of setPrice.
const QString kCaption = QStringLiteral("专用价格");

// A SQL NULL stays a null QVariant, so the grid can show an empty cell instead of 0.
QVariant moneyOrNull(const QSqlQuery& row, const char* column) {
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QVariant() : QVariant(value.toDouble());
}

// True when at least one Cust row has the code. save() calls it again inside its transaction.
bool customerExists(const QSqlDatabase& db, const QString& custNo) {
    return sqlScalar(db, "SELECT count(*) FROM Cust WHERE Cust_No = :c", {{"c", custNo}}).toInt() > 0;
}

} // namespace

// The pick writes the chosen code here; the controller takes it from there.
class CustPriceController::GoodsTarget : public PickTarget {
public:
    explicit GoodsTarget(CustPriceController& owner) : owner_(owner) {}
    // Only the Goods_no column reacts. Any other column the goods pick writes is ignored.
    void setValue(const QString& column, const QVariant& value) override {
        if (column.compare(QStringLiteral("Goods_no"), Qt::CaseInsensitive) == 0)
            owner_.addGoods(value.toString());
    }
    // Gives the goods pick no value to start from.
    QVariant value(const QString&) const override { return {}; }
    // Nothing to take back, because a pick that ends without a choice has written nothing here.
    void cancelPendingRow() override {}

private:
    CustPriceController& owner_;
};

// Passes the picked customer to setCustomer. It also hands the current customer code back to the
// pick through value().
class CustPriceController::CustTarget : public PickTarget {
public:
    explicit CustTarget(CustPriceController& owner) : owner_(owner) {}
    void setValue(const QString& column, const QVariant& value) override {
        if (column.compare(QStringLiteral("Cust_No"), Qt::CaseInsensitive) == 0)
            owner_.setCustomer(value.toString());
    }
    QVariant value(const QString& column) const override {
        return column.compare(QStringLiteral("Cust_No"), Qt::CaseInsensitive) == 0 ? QVariant(owner_.custNo())
                                                                                   : QVariant();
    }
    void cancelPendingRow() override {}

private:
    CustPriceController& owner_;
};

namespace {

// The goods' figures a price line shows beside the own price, read from goods G.
const QString kGoodsFigures = QStringLiteral(
    "G.Goods_name, G.UnitSpec, G.Unit_name, G.Price AS SalePrice, G.RetailPrice, G.WholesalePrice, "
    "G.MemberPrice, G.AvgPrice");

CustPriceLine goodsLine(const QSqlQuery& row, const QString& goodsNo) {
    CustPriceLine line;
    line.goodsNo = goodsNo;
    line.goodsName = row.value("Goods_name").toString();
    line.unitSpec = row.value("UnitSpec").toString();
    line.unitName = row.value("Unit_name").toString();
    line.retailPrice = moneyOrNull(row, "RetailPrice");
    line.wholesalePrice = moneyOrNull(row, "WholesalePrice");
    line.memberPrice = moneyOrNull(row, "MemberPrice");
    line.salePrice = row.value("SalePrice").toDouble();
    line.avgPrice = row.value("AvgPrice").toDouble();
    return line;
}

} // namespace

// Both targets hold a reference to this controller. They are owned through unique_ptr, so they are
// destroyed with it.
CustPriceController::CustPriceController(DmData& data, Dialogs& dialogs, Picks* picks)
    : data_(data), dialogs_(dialogs), picks_(picks), goodsTarget_(std::make_unique<GoodsTarget>(*this)),
      custTarget_(std::make_unique<CustTarget>(*this)) {}

// Defined here, where GoodsTarget and CustTarget are complete types, which the unique_ptr members
// need for their destruction.
CustPriceController::~CustPriceController() = default;

// Built once on first call. The last column takes its field name from priceField(), so cell() and
// the grid agree on it.
const QList<TableColumn>& CustPriceController::columns() {
    using F = CellFormat;
    static const QList<TableColumn> all = {
        {"Goods_no", "货品编码", 10},
        {"Goods_name", "货品名称", 24},
        {"UnitSpec", "规格", 8},
        {"Unit_name", "单位", 4},
        {"RetailPrice", "零售价", 9, F::Price},
        {"WholesalePrice", "批发价", 9, F::Price},
        {"MemberPrice", "会员价", 9, F::Price},
        {"SalePrice", "售价", 9, F::Price},
        {"AvgPrice", "成本价", 9, F::Price, ColumnMeaning::Cost},
        {priceField(), kCaption, 10, F::Price},
    };
    return all;
}

// Field names must match exactly, including case. An unknown field and a line without a price both
// give a null QVariant.
QVariant CustPriceController::cell(const CustPriceLine& line, const QString& field) {
    if (field == u"Goods_no")
        return line.goodsNo;
    if (field == u"Goods_name")
        return line.goodsName;
    if (field == u"UnitSpec")
        return line.unitSpec;
    if (field == u"Unit_name")
        return line.unitName;
    if (field == u"RetailPrice")
        return line.retailPrice;
    if (field == u"WholesalePrice")
        return line.wholesalePrice;
    if (field == u"MemberPrice")
        return line.memberPrice;
    if (field == u"SalePrice")
        return line.salePrice;
    if (field == u"AvgPrice")
        return line.avgPrice;
    if (field == priceField())
        return line.price ? QVariant(*line.price) : QVariant();
    return {};
}

// No lookup is made without a customer.
QString CustPriceController::custName() const {
    return custNo_.isEmpty() ? QString() : data_.lookups().name(LookupTable::Cust, custNo_);
}

// Order matters here. Choosing the same non-empty code returns at once, with no reload and no
// question; for example " C01 " while C01 is loaded returns true. Existence is checked before
// canClose, so the operator is not asked to give up edits for a code that is then refused. An
// empty code is accepted and leaves an empty list.
bool CustPriceController::setCustomer(const QString& custNo) {
    const QString code = custNo.trimmed();
    if (code == custNo_ && !code.isEmpty())
        return true;
    if (!code.isEmpty() && !customerExists(data_.cntRemote(), code)) {
        dialogs_.ShowWarning(QStringLiteral("客户编码“%1”不存在！").arg(code));
        return false;
    }
    if (!canClose())
        return false;
    custNo_ = code;
    load();
    Q_EMIT customerChanged();
    return true;
}

// Without picks nothing happens. A choice arrives through CustTarget::setValue and so goes through
// setCustomer with all its checks.
void CustPriceController::pickCustomer() {
    if (picks_)
        picks_->PickCust(*custTarget_, QStringLiteral("Cust_No"));
}

// lines_ and loaded_ are refilled together. A price row whose goods row is gone still becomes a
// line, with empty goods figures, and save refuses it later.
void CustPriceController::load() {
    lines_.clear();
    loaded_.clear();
    if (!custNo_.isEmpty()) {
        QSqlQuery row = runSql(data_.cntRemote(),
                               "SELECT P.Goods_no, P.Price, " + kGoodsFigures +
                                   " FROM CustPrice P LEFT JOIN goods G ON G.Goods_no = P.Goods_no "
                                   "WHERE P.Cust_No = :c ORDER BY P.Goods_no",
                               {{"c", custNo_}});
        while (row.next()) {
            CustPriceLine line = goodsLine(row, row.value("Goods_no").toString());
            line.price = row.value("Price").toDouble();
            // loaded_ is the baseline that save() compares each line against.
            loaded_.insert(line.goodsNo, *line.price);
            lines_ << line;
        }
    }
    dirty_ = false;
    Q_EMIT linesReset();
}

void CustPriceController::pickGoods() {
    if (custNo_.isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("请先选择客户！"));
        return;
    }
    if (picks_)
        picks_->PickGoods(*goodsTarget_, QStringLiteral("Goods_no"));
}

// A code already listed, compared after trimming and exactly, only makes that line current. A new
// line goes to the end with no price, so save() refuses until one is typed. Returns the new line's
// index.
int CustPriceController::addGoods(const QString& goodsNo) {
    if (custNo_.isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("请先选择客户！"));
        return -1;
    }
    const QString code = goodsNo.trimmed();
    for (int row = 0; row < lineCount(); ++row)
        if (lines_[row].goodsNo == code) {
            Q_EMIT currentLineChanged(row);
            dialogs_.ShowWarning(QStringLiteral("货品“%1”已在此客户的价格表中。").arg(code));
            return -1;
        }
    QSqlQuery row = runSql(data_.cntRemote(),
                           "SELECT " + kGoodsFigures + " FROM goods G WHERE G.Goods_no = :g", {{"g", code}});
    if (code.isEmpty() || !row.next()) {
        dialogs_.ShowWarning(QStringLiteral("该货品编码不存在！"));
        return -1;
    }
    lines_ << goodsLine(row, code);
    dirty_ = true;
    Q_EMIT linesReset();
    Q_EMIT currentLineChanged(lineCount() - 1);
    return lineCount() - 1;
}

// A row out of range is ignored. The removed goods stay in loaded_, which is how save() knows to
// delete the stored row.
void CustPriceController::removeLine(int row) {
    if (row < 0 || row >= lineCount())
        return;
    lines_.removeAt(row);
    dirty_ = true;
    Q_EMIT linesReset();
}

// The text is parsed with at most 4 decimals. Each failing status gets its own warning and leaves
// the line unchanged. A negative value is refused and the rest are rounded to the column scale.
// Typing the same price again returns true without setting dirty_ or emitting lineChanged.
bool CustPriceController::setPrice(int row, const QString& text) {
    if (row < 0 || row >= lineCount())
        return false;
    const TypedNumber typed = parseTypedNumber(text, 4);
    switch (typed.status) {
    case TypedNumber::Status::Ok:
        break;
    case TypedNumber::Status::Empty:
        dialogs_.ShowWarning(QStringLiteral("专用价格不能为空！不要此价格请删除这一行。"));
        return false;
    case TypedNumber::Status::TooManyDecimals:
        dialogs_.ShowWarning(QStringLiteral("专用价格最多4位小数！"));
        return false;
    case TypedNumber::Status::TooLarge:
        dialogs_.ShowWarning(numberTooLargeText(kCaption));
        return false;
    case TypedNumber::Status::NotANumber:
        dialogs_.ShowWarning(QStringLiteral("专用价格必须是数字：“%1”").arg(text.trimmed()));
        return false;
    }
    if (typed.value < 0) {
        dialogs_.ShowWarning(QStringLiteral("专用价格不能为负数！"));
        return false;
    }
    const double price = roundToColumnScale(typed.value);
    if (lines_[row].price != price) {
        lines_[row].price = price;
        dirty_ = true;
        Q_EMIT lineChanged(row);
    }
    return true;
}

// Every check before the transaction returns without writing anything. A line without a price
// makes that line current first.
bool CustPriceController::save() {
    if (custNo_.isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("请先选择客户！"));
        return false;
    }
    for (int row = 0; row < lineCount(); ++row)
        if (!lines_[row].price) {
            Q_EMIT currentLineChanged(row);
            dialogs_.ShowWarning(QStringLiteral("货品“%1 %2”还没有填写专用价格！")
                                     .arg(lines_[row].goodsNo, lines_[row].goodsName));
            return false;
        }
    // Unchanged counts as success, after a message.
    if (!dirty_) {
        dialogs_.ShowWarning(QStringLiteral("价格表没有改变。"));
        return true;
    }
    const QSqlDatabase db = data_.cntRemote();
    try {
        Transaction tx(db);
        // A customer or goods item deleted at another workstation meanwhile
        // would leave prices of nobody behind.
        if (!customerExists(db, custNo_))
            throw Error(
                QStringLiteral("客户“%1”已不存在（可能已被其他工作站删除），价格没有保存。").arg(custNo_));
        // The goods still listed. Any loaded goods outside this set are deleted below.
        QSet<QString> kept;
        for (const CustPriceLine& line : std::as_const(lines_)) {
            kept.insert(line.goodsNo);
            // A goods item whose loaded price equals the line's price is not written. For example,
            // with loaded {A:5, B:7} and lines A 5, B 8, C 3, A is skipped, B is updated and C is
            // inserted.
            const auto before = loaded_.constFind(line.goodsNo);
            if (before != loaded_.constEnd() && *before == *line.price)
                continue;
            const SqlParams key = {{"c", custNo_}, {"g", line.goodsNo}, {"p", *line.price}};
            // Update first, and insert when no row matched. This covers new lines and also rows
            // that vanished since loading.
            if (runSql(db, "UPDATE CustPrice SET Price = :p WHERE Cust_No = :c AND Goods_no = :g", key)
                    .numRowsAffected() == 0)
                runSql(db, "INSERT INTO CustPrice (Cust_No, Goods_no, Price) VALUES (:c, :g, :p)", key);
        }
        // Deletes the rows of goods that were loaded but have since been removed from the list.
        for (auto it = loaded_.constBegin(); it != loaded_.constEnd(); ++it)
            if (!kept.contains(it.key()))
                runSql(db, "DELETE FROM CustPrice WHERE Cust_No = :c AND Goods_no = :g",
                       {{"c", custNo_}, {"g", it.key()}});
        // Runs after the writes and inside the transaction, so it also catches untouched price
        // rows whose goods were deleted elsewhere.
        QSqlQuery gone =
            runSql(db,
                   "SELECT P.Goods_no FROM CustPrice P LEFT JOIN goods G ON G.Goods_no = P.Goods_no "
                   "WHERE P.Cust_No = :c AND G.Goods_no IS NULL ORDER BY P.Goods_no",
                   {{"c", custNo_}});
        QStringList missing;
        while (gone.next())
            missing << gone.value(0).toString();
        if (!missing.isEmpty())
            throw Error(QStringLiteral(
                            "货品%1已不存在（可能已被其他工作站删除），价格没有保存。请删除这些行后再保存。")
                            .arg(missing.join(QStringLiteral("、"))));
        tx.commit();
    } catch (const DbError&) {
        throw;
    } catch (const Error& refused) {
        dialogs_.ShowWarning(refused.message());
        return false;
    }
    load(); // what is stored now, so that the message counts it
    dialogs_.ShowWarning(
        QStringLiteral("已保存客户“%1”的专用价格，共%2种货品。").arg(custName()).arg(lineCount()));
    return true;
}

// Answering yes only clears dirty_ and keeps the edited lines in memory. setCustomer calls load()
// right after, which replaces them.
bool CustPriceController::canClose() {
    if (!dirty_)
        return true;
    if (!dialogs_.AskYesNo(QStringLiteral("是否放弃未保存的修改？"), kAppTitle))
        return false;
    dirty_ = false;
    return true;
}

} // namespace qv
