/*
 * Writes a checked `ImportPlan` into the database within a single transaction. `writePlan` refuses
 * a plan with error rows or with nothing to add or update, then dispatches inside a `Transaction`.
 * Opening stock becomes one receipt bill per warehouse. Customer prices are updated or inserted
 * pair by pair. The other kinds first insert the plan's new tree nodes, then insert or update rows
 * of the kind's table and goods' further units, then rebuild the tree table. `Writer` holds the
 * plan, the kind's definition and a row counter through which progress may cancel by throwing
 * `ImportCancelled`. Lookup caches are marked changed only after commit.
 */
#include "import/importwriter.h"

#include "core/billguard.h"
#include "core/dmdata.h"
#include "core/sql.h"
#include "masterdata/treemaintenance.h"
#include "posting/billnumbers.h"

#include <QHash>
#include <QSqlQuery>
#include <memory>

namespace qv::import {

namespace {

// One statement prepared once and run for many rows.
class Prepared {
public:
    // A failed prepare raises the SQL error together with the statement text, so a bad column name
    // surfaces before any row is written.
    Prepared(const QSqlDatabase& db, QString sql) : query_(db), sql_(std::move(sql)) {
        if (!query_.prepare(sql_))
            raiseSqlError(query_.lastError(), sql_);
    }
    // The rows the statement changed.
    int run(const QVariantList& values) {
        // Binds by position on every run, so the list must follow the order of the statement's '?'
        // marks.
        for (qsizetype i = 0; i < values.size(); ++i)
            query_.bindValue(int(i), bindable(values[i]));
        if (!query_.exec())
            raiseSqlError(query_.lastError(), sql_);
        return query_.numRowsAffected();
    }

private:
    // An empty text is stored as an empty text, not as NULL (the drivers
    // write a null QString as NULL); a null QVariant stays NULL.
    static QVariant bindable(const QVariant& v) {
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            return QStringLiteral("");
        return v;
    }
    QSqlQuery query_;
    QString sql_;
};

// One '?' per column, comma-separated: `marks(3)` gives "?,?,?" and `marks(0)` gives an empty
// string.
QString marks(qsizetype n) {
    QStringList list;
    for (qsizetype i = 0; i < n; ++i)
        list << QStringLiteral("?");
    return list.join(u',');
}

// At most a screenful of items, then how many more.
QString listed(const QStringList& items) {
    // The number appended is the whole count: 25 items give the first 20 joined by "、" followed by
    // " 等25项".
    constexpr int kShown = 20;
    QString text = items.mid(0, kShown).join(QStringLiteral("、"));
    if (items.size() > kShown)
        text += QStringLiteral(" 等%1项").arg(items.size());
    return text;
}

class Writer {
public:
    // Keeps references to the plan and the kind's definition, so both must outlive the writer.
    Writer(const QSqlDatabase& db, const ImportPlan& plan, const Progress& progress)
        : db_(db), plan_(plan), def_(importKind(plan.kind)), progress_(progress) {}

    // Progress is asked only on every 200th row. With 450 rows it is called at 200 and 400. A
    // false answer throws `ImportCancelled` out of the running write.
    void tick() {
        if (++done_ % 200 == 0 && progress_ && !progress_(done_, plan_.rows.size()))
            throw ImportCancelled();
    }

    // Customer and supplier nodes go to Area; goods and category nodes go to GoodsType.
    // `writePlan` runs this before `writeRows`. Remark is bound as an empty text, since `bindable`
    // turns the null `QString` into "".
    void writeNodes() {
        if (plan_.newNodes.isEmpty())
            return;
        const bool areas = plan_.kind == ImportKind::Customers || plan_.kind == ImportKind::Suppliers;
        Prepared insert(db_, areas ? QStringLiteral("INSERT INTO Area (Area_no, Area_Name, Remark, Prevno) "
                                                    "VALUES (?, ?, ?, ?)")
                                   : QStringLiteral("INSERT INTO GoodsType (GoodsType_no, GoodsType_name, "
                                                    "Remark, Prevno) VALUES (?, ?, ?, ?)"));
        for (const NewNode& node : plan_.newNodes)
            insert.run({node.code, node.name, QString(), node.parent});
    }

    // Only called for the kinds that have a Code field, so `codeField` is at least 0 here.
    void writeRows(ImportResult& result) {
        // The kind's own table takes the fields outside the unit groups.
        QList<int> own;
        for (int i = 0; i < def_.fields.size(); ++i)
            if (def_.fields[i].unitGroup == 0)
                own << i;
        const int codeField = def_.codeField();
        QStringList columns;
        QStringList sets;
        for (int i : own) {
            columns << def_.fields[i].column;
            if (i != codeField)
                sets << def_.fields[i].column + " = COALESCE(?, " + def_.fields[i].column + ")";
        }
        const QString codeColumn = def_.fields[codeField].column;
        Prepared insert(db_, "INSERT INTO " + def_.table + " (" + columns.join(u',') + ") VALUES (" +
                                 marks(columns.size()) + ")");
        Prepared update(db_, "UPDATE " + def_.table + " SET " + sets.join(QStringLiteral(", ")) + " WHERE " +
                                 codeColumn + " = ?");
        QStringList vanished;
        for (const PreviewRow& row : plan_.rows) {
            // Values are gathered without the code. For Add the code is inserted at its position
            // among the own columns: index 0 for every kind here. For Update it is appended last,
            // matching the WHERE clause.
            QVariantList values;
            for (int i : own)
                if (i != codeField)
                    values << row.out[i];
            const QVariant code = row.out[codeField];
            if (row.action == RowAction::Add) {
                values.insert(own.indexOf(codeField), code);
                insert.run(values);
                writeUnits(row, false);
                ++result.added;
            } else if (row.action == RowAction::Update) {
                values << code;
                // Another workstation may have deleted the code since the check.
                if (update.run(values) == 0)
                    vanished << QStringLiteral("第%1行 %2").arg(row.rowNumber).arg(code.toString());
                else
                    writeUnits(row, true);
                // A vanished row is counted too, but the throw after the loop discards the whole
                // result.
                ++result.updated;
            } else {
                ++result.skipped;
            }
            tick();
        }
        // The error comes only after every row has been tried, so it can list all vanished codes
        // at once. Throwing here leaves the transaction uncommitted.
        if (!vanished.isEmpty())
            throw ImportError(QStringLiteral("以下要更新的%1已不存在（可能已被其他工作站删除）：%2。"
                                             "导入没有进行，没有写入任何数据；请重新选择文件，检查后再导入。")
                                  .arg(def_.title, listed(vanished)));
    }

    // The further units of a goods row: new ones inserted, existing ones
    // given the barcode and prices the file fills in.
    void writeUnits(const PreviewRow& row, bool existingGoods) {
        // Prepared on the first goods row only, so other kinds never prepare GoodsUnit statements.
        if (plan_.kind != ImportKind::Goods)
            return;
        if (!unitInsert_) {
            unitInsert_ = std::make_unique<Prepared>(
                db_, QStringLiteral(
                         "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode, InPrice, OutPrice) "
                         "VALUES (?, ?, ?, ?, ?, ?)"));
            unitUpdate_ = std::make_unique<Prepared>(
                db_, QStringLiteral(
                         "UPDATE GoodsUnit SET BarCode = COALESCE(?, BarCode), InPrice = COALESCE(?, "
                         "InPrice), OutPrice = COALESCE(?, OutPrice) WHERE Goods_no = ? AND Unit_name = ?"));
        }
        const QVariant code = row.out[def_.codeField()];
        for (int group = kFirstUnitGroup; group <= kLastUnitGroup; ++group) {
            // Every group has all five columns, so the lookup never yields -1 for these names.
            auto value = [&](const char* column) {
                return row.out[def_.fieldOfUnit(group, QString::fromLatin1(column))];
            };
            const QVariant unit = value("Unit_name");
            // A group without a unit name is skipped whole, even if its other cells are filled.
            if (unit.isNull() || unit.toString().isEmpty())
                continue;
            // For an existing item the update is tried first. Zero changed rows means the item
            // lacks that unit, and it falls through to the insert. New items always insert.
            if (existingGoods &&
                unitUpdate_->run({value("BarCode"), value("InPrice"), value("OutPrice"), code, unit}) > 0)
                continue;
            unitInsert_->run(
                {code, unit, value("Factor"), value("BarCode"), value("InPrice"), value("OutPrice")});
        }
    }

    // Opening stock enters once: a second import would count every quantity twice.
    void refuseRepeatedOpeningStock() {
        // Looks for 'RK' bills still carrying the opening-stock remark that `writeOpeningStock`
        // stamps on each header.
        QSqlQuery bills = runSql(db_,
                                 QStringLiteral("SELECT BillNo FROM CRBillM WHERE Remark = :remark "
                                                "AND substr(BillNo, 1, 2) = 'RK' ORDER BY BillNo"),
                                 {{QStringLiteral("remark"), kOpeningStockRemark}});
        QStringList found;
        while (bills.next())
            found << bills.value(0).toString();
        if (!found.isEmpty())
            throw ImportError(QStringLiteral("期初库存已经导入过：产品进仓单%1还在，再导入一次会重复入库。"
                                             "要重新导入，请先删除这些单据（已记帐的先取消记帐）。"
                                             "没有写入任何数据。")
                                  .arg(listed(found)));
    }

    void writeOpeningStock(ImportResult& result, const QString& operatorId, const QString& operatorName,
                           const QDate& today) {
        // The goods' sale price becomes each line's Price. A goods code missing from this map gets
        // 0.0.
        QHash<QString, double> prices;
        QSqlQuery goods = runSql(db_, QStringLiteral("SELECT Goods_no, Price FROM goods"));
        while (goods.next())
            prices.insert(goods.value(0).toString(), goods.value(1).toDouble());

        const int stockField = def_.fieldOf(FieldType::Warehouse);
        // The `warehouses` list keeps first-seen order, which fixes the order the bills are
        // numbered in. The hash groups each warehouse's rows by pointer into the plan.
        QStringList warehouses;
        QHash<QString, QList<const PreviewRow*>> byWarehouse;
        for (const PreviewRow& row : plan_.rows) {
            const QString stock = row.out[stockField].toString();
            if (!byWarehouse.contains(stock))
                warehouses << stock;
            byWarehouse[stock].append(&row);
        }
        Prepared header(db_,
                        QStringLiteral("INSERT INTO CRBillM (BillNo, Stock_no, Cust_No, YeWuYuan_No, "
                                       "YYYYMMXX, MakeDate, MakeBill, PostFlag, Remark, SHAddress, XKFlag) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Prepared line(db_,
                      QStringLiteral("INSERT INTO CRBillD (BillNo, Goods_no, Qty, Price, AvgPrice, ZheKou, "
                                     "Remark) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const int goodsField = def_.fieldOf(FieldType::ExistingGoods);
        const int qtyField = def_.fieldOf(FieldType::Quantity);
        const int costField = def_.fieldOfColumn(QStringLiteral("AvgPrice"));
        const int remarkField = def_.fieldOfColumn(QStringLiteral("Remark"));
        // Checked after the statements are prepared but before any insert, inside the same
        // transaction.
        refuseRepeatedOpeningStock();
        for (const QString& stock : warehouses) {
            // Drawn inside the transaction, so the bills of this import count.
            const QString billNo = MakeBillNo(db_, QStringLiteral("CRBillM"), QStringLiteral("RK"),
                                              operatorId, QStringLiteral("  "), today);
            if (billNo.isEmpty())
                throw ImportError(
                    QStringLiteral("无法生成新的产品进仓单号：当天的单据编号已用完，或数据库无法读取。"));
            // Called with each new bill number before its header is written.
            requireOpenPeriod(db_, billNo);
            // No customer, salesman or address, not posted, and the opening-stock remark that a
            // later import checks for.
            header.run({billNo, stock, QString(), QString(), BillPeriod(billNo), today, operatorName,
                        kNotPostedFlag, kOpeningStockRemark, QString(), false});
            for (const PreviewRow* row : byWarehouse.value(stock)) {
                const QString goodsNo = row->out[goodsField].toString();
                // Every line gets a discount of 1.0; the file's cost goes into `AvgPrice`.
                line.run({billNo, goodsNo, row->out[qtyField], prices.value(goodsNo), row->out[costField],
                          1.0, row->out[remarkField]});
                ++result.added;
                tick();
            }
            result.bills << billNo;
        }
    }

    // Customer prices: each pair updated where it is priced, inserted where
    // not, whatever another workstation did since the check.
    void writeCustPrices(ImportResult& result) {
        // The plan's action only decides the counters. The write itself updates first and inserts
        // when no row changed.
        const int custField = def_.fieldOf(FieldType::ExistingCust);
        const int goodsField = def_.fieldOf(FieldType::ExistingGoods);
        const int priceField = def_.fieldOf(FieldType::Money);
        Prepared update(db_,
                        QStringLiteral("UPDATE CustPrice SET Price = ? WHERE Cust_No = ? AND Goods_no = ?"));
        Prepared insert(db_,
                        QStringLiteral("INSERT INTO CustPrice (Cust_No, Goods_no, Price) VALUES (?, ?, ?)"));
        for (const PreviewRow& row : plan_.rows) {
            if (row.action == RowAction::Add || row.action == RowAction::Update) {
                const QVariant cust = row.out[custField];
                const QVariant goods = row.out[goodsField];
                const QVariant price = row.out[priceField];
                if (update.run({price, cust, goods}) == 0)
                    insert.run({cust, goods, price});
                // Counts follow the planned action. A pair deleted by another workstation since
                // the check is inserted but still counted as updated.
                ++(row.action == RowAction::Add ? result.added : result.updated);
            } else {
                ++result.skipped;
            }
            tick();
        }
    }

private:
    QSqlDatabase db_;
    const ImportPlan& plan_;
    const ImportKindDef& def_;
    Progress progress_;
    qint64 done_ = 0;
    std::unique_ptr<Prepared> unitInsert_;
    std::unique_ptr<Prepared> unitUpdate_;
};

} // namespace

ImportResult writePlan(DmData& data, const ImportPlan& plan, const QString& operatorId,
                       const QString& operatorName, const Progress& progress, const QDate& today) {
    // Both checks come before any connection or transaction is touched.
    if (plan.errorRows > 0)
        throw ImportError(
            QStringLiteral("还有%1行有错误，请改正文件后重新选择文件，再导入。").arg(plan.errorRows));
    if (plan.added + plan.updated == 0)
        throw ImportError(QStringLiteral("没有要新增或更新的行。"));
    const QSqlDatabase db = data.cntRemote();
    ImportResult result;
    Writer writer(db, plan, progress);
    {
        Transaction transaction(db);
        if (plan.kind == ImportKind::OpeningStock) {
            writer.writeOpeningStock(result, operatorId, operatorName, today);
        } else if (plan.kind == ImportKind::CustPrices) {
            writer.writeCustPrices(result);
        } else {
            writer.writeNodes();
            writer.writeRows(result);
            result.nodesCreated = int(plan.newNodes.size());
            const bool categories = plan.kind == ImportKind::Goods || plan.kind == ImportKind::GoodsTypes;
            // Goods and categories share the GoodsType tree, and customers and suppliers the Area
            // tree. The rebuild runs for every category import, and for the other kinds only when
            // nodes were added.
            if (plan.kind == ImportKind::GoodsTypes || !plan.newNodes.isEmpty()) {
                const TreeTables tables =
                    categories ? TreeTables{"GoodsType", "GoodsType_no", "Prevno", "GoodsTypeTree"}
                               : TreeTables{"Area", "Area_no", "Prevno", "AreaTree"};
                MakeTreeRows(db, tables);
            }
        }
        // The last chance to cancel: nothing is committed before this.
        if (progress && !progress(plan.rows.size(), plan.rows.size()))
            throw ImportCancelled();
        // Any exception thrown above leaves this commit unreached.
        transaction.commit();
    }
    // Marked only after a successful commit. Goods marks the category table even when no category
    // was created. Opening stock and customer prices mark nothing.
    Lookups& lookups = data.lookups();
    switch (plan.kind) {
    case ImportKind::Goods:
        lookups.markChanged(LookupTable::Goods);
        lookups.markChanged(LookupTable::GoodsType);
        break;
    case ImportKind::GoodsTypes:
        lookups.markChanged(LookupTable::GoodsType);
        break;
    case ImportKind::Customers:
        lookups.markChanged(LookupTable::Cust);
        lookups.markChanged(LookupTable::Area);
        break;
    case ImportKind::Suppliers:
        lookups.markChanged(LookupTable::Supplier);
        lookups.markChanged(LookupTable::Area);
        break;
    case ImportKind::OpeningStock:
    case ImportKind::CustPrices:
        break;
    }
    return result;
}

} // namespace qv::import
