/*
 * Checks every row of an import sheet against the database and builds an ImportPlan that says, per
 * row, whether it would add, update, skip or fail, what it would write and why it fails; nothing
 * is written. checkSheet first matches the header captions to the kind's fields, then a Checker
 * loads one snapshot of stored codes, tree nodes, units, warehouses and barcodes. It reserves
 * every typed code and then checks the rows in sheet order. State carried across rows (first-seen
 * codes and barcodes, both code sequences, the growing tree) makes later rows depend on earlier
 * ones, so the order matters. Each row's verdict is counted into the plan's totals.
 */
#include "import/importcheck.h"

#include "core/money.h"
#include "core/numberinput.h"
#include "core/sql.h"
#include "import/cellnumber.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace qv::import {

namespace {

// Reads every value of one column into a set, so duplicate values collapse. The table and column
// names are joined straight into the SQL, and every caller here passes fixed names.
QSet<QString> codesOf(const QSqlDatabase& db, const QString& table, const QString& column) {
    QSqlQuery query = runSql(db, "SELECT " + column + " FROM " + table);
    QSet<QString> codes;
    while (query.next())
        codes.insert(query.value(0).toString());
    return codes;
}

// Feeds each stored node into the tree as code, name and its Prevno parent, with the rows sorted
// by code.
void loadTree(const QSqlDatabase& db, TreeIndex& tree, const QString& table, const QString& code,
              const QString& name) {
    QSqlQuery query =
        runSql(db, "SELECT " + code + ", " + name + ", Prevno FROM " + table + " ORDER BY " + code);
    while (query.next())
        tree.add(query.value(0).toString(), query.value(1).toString(), query.value(2).toString());
}

// What the checks compare against, read once per check.
struct Known {
    // The width reaches the tree unchanged; load picks 20 for customers and suppliers and 30 for
    // the goods kinds.
    explicit Known(int nameWidth) : tree(nameWidth) {}
    QSet<QString> codes; // of the kind's table
    QSet<QString> clash; // codes the kind's codes share a space with
    QString clashText;
    TreeIndex tree;
    QSet<QString> treeTaken; // codes a new node must not take
    QSet<QString> units;
    QHash<QString, QString> stockNames; // code -> name
    QSet<QString> goods;
    QSet<QString> customers;
    // Goods: who holds each barcode (an owner key, see unitOwner), the base
    // unit and the further units' factors of every goods item.
    QHash<QString, QString> barcodeOwner;
    // Goods code to the unit name stored on the goods row, used when a row leaves its base unit
    // blank.
    QHash<QString, QString> baseUnit;
    // Goods code to further unit name to the factor stored for it.
    QHash<QString, QHash<QString, double>> unitFactors;
};

// A customer and goods item as one key.
QString pairKey(const QString& custNo, const QString& goodsNo) {
    // The NUL between the parts keeps "A"+"BC" and "AB"+"C" apart, as long as no code holds a NUL
    // itself.
    return custNo + QChar(0) + goodsNo;
}

// The holder of a barcode: a goods code for its own, code and unit for a further unit's.
QString unitOwner(const QString& goodsNo, const QString& unitName) {
    // The 0x1f separator is what ownerText and checkCodeRow split on; for example goods "G1" with
    // unit "box" gives "G1", 0x1f, "box".
    return unitName.isEmpty() ? goodsNo : goodsNo + QChar(0x1f) + unitName;
}

// One part names a goods item's own barcode; two parts name the goods item and the further unit
// that hold it.
QString ownerText(const QString& owner) {
    const QStringList parts = owner.split(QChar(0x1f));
    return parts.size() == 1 ? QStringLiteral("货品“%1”").arg(parts[0])
                             : QStringLiteral("货品“%1”的单位“%2”").arg(parts[0], parts[1]);
}

// Goods barcodes are loaded before unit barcodes. QHash::insert replaces, so a barcode stored on
// both ends up owned by the unit. Empty barcodes are never entered.
void loadGoodsUnits(const QSqlDatabase& db, Known& k) {
    QSqlQuery goods = runSql(db, "SELECT Goods_no, Unit_name, BarCode FROM goods");
    while (goods.next()) {
        const QString code = goods.value(0).toString();
        k.baseUnit.insert(code, goods.value(1).toString());
        if (const QString barcode = goods.value(2).toString(); !barcode.isEmpty())
            k.barcodeOwner.insert(barcode, code);
    }
    QSqlQuery units = runSql(db, "SELECT Goods_no, Unit_name, Factor, BarCode FROM GoodsUnit");
    while (units.next()) {
        const QString code = units.value(0).toString();
        const QString unit = units.value(1).toString();
        k.unitFactors[code].insert(unit, units.value(2).toDouble());
        if (const QString barcode = units.value(3).toString(); !barcode.isEmpty())
            k.barcodeOwner.insert(barcode, unitOwner(code, unit));
    }
}

// Fills only the members that the given kind's checks read; the rest stay empty. For example an
// opening-stock check has no tree and no codes.
Known load(const QSqlDatabase& db, ImportKind kind) {
    const bool partners = kind == ImportKind::Customers || kind == ImportKind::Suppliers;
    Known k(partners ? 20 : 30);
    switch (kind) {
    case ImportKind::Goods:
    case ImportKind::GoodsTypes: {
        const QSet<QString> goods = codesOf(db, "goods", "Goods_no");
        const QSet<QString> types = codesOf(db, "GoodsType", "GoodsType_no");
        const bool isGoods = kind == ImportKind::Goods;
        // Goods and categories share one code space: each kind's own codes decide add or update,
        // and the other kind's codes are a clash.
        k.codes = isGoods ? goods : types;
        k.clash = isGoods ? types : goods;
        k.clashText = isGoods ? QStringLiteral("与货品类别编码相同") : QStringLiteral("与货品编码相同");
        loadTree(db, k.tree, "GoodsType", "GoodsType_no", "GoodsType_name");
        // A category made for a path must avoid both goods and category codes.
        k.treeTaken = goods + types;
        if (isGoods) {
            k.units = codesOf(db, "unit", "Unit_name");
            loadGoodsUnits(db, k);
        }
        break;
    }
    case ImportKind::Customers:
    case ImportKind::Suppliers: {
        const QSet<QString> areas = codesOf(db, "Area", "Area_no");
        const QSet<QString> cust = codesOf(db, "Cust", "Cust_No");
        const QSet<QString> suppliers = codesOf(db, "GongYing", "Cust_No");
        k.codes = kind == ImportKind::Customers ? cust : suppliers;
        k.clash = areas;
        k.clashText = QStringLiteral("与区域编码相同");
        loadTree(db, k.tree, "Area", "Area_no", "Area_Name");
        // New areas must avoid stored areas, customers and suppliers alike.
        k.treeTaken = areas + cust + suppliers;
        break;
    }
    case ImportKind::OpeningStock: {
        QSqlQuery query = runSql(db, "SELECT Stock_no, Stock_name FROM stockCode ORDER BY Stock_no");
        while (query.next())
            k.stockNames.insert(query.value(0).toString(), query.value(1).toString());
        k.goods = codesOf(db, "goods", "Goods_no");
        break;
    }
    case ImportKind::CustPrices: {
        k.goods = codesOf(db, "goods", "Goods_no");
        k.customers = codesOf(db, "Cust", "Cust_No");
        // For prices, codes holds customer and goods pair keys, so an existing pair makes a row an
        // update rather than an add.
        QSqlQuery priced = runSql(db, "SELECT Cust_No, Goods_no FROM CustPrice");
        while (priced.next())
            k.codes.insert(pairKey(priced.value(0).toString(), priced.value(1).toString()));
        break;
    }
    }
    return k;
}

// Returns one entry per field of the kind: its file column, or -1. A header caption is matched
// through captionKey, and when two columns give the same key the first column wins. Each field
// tries its aliases and then its caption, taking the first match that no earlier field has already
// claimed. Non-blank captions left unclaimed go to unknown. Any required field without a column
// throws ImportError, naming every missing caption at once.
QList<int> matchColumns(const ImportKindDef& def, const QStringList& header, QStringList& unknown) {
    QHash<QString, int> byKey;
    for (int c = 0; c < header.size(); ++c) {
        const QString key = captionKey(header[c]);
        if (!key.isEmpty() && !byKey.contains(key))
            byKey.insert(key, c);
    }
    QSet<int> used;
    QList<int> fileColumn;
    for (const ImportField& f : def.fields) {
        int found = -1;
        for (const QString& name : f.aliases + QStringList{f.caption}) {
            found = byKey.value(captionKey(name), -1);
            if (found >= 0 && !used.contains(found))
                break;
            // Reset here so that a match on a column already claimed is not kept when the names
            // run out.
            found = -1;
        }
        if (found >= 0)
            used.insert(found);
        fileColumn << found;
    }
    for (int c = 0; c < header.size(); ++c)
        if (!used.contains(c) && !header[c].trimmed().isEmpty())
            unknown << header[c].trimmed();
    QStringList missing;
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].required && fileColumn[i] < 0)
            missing << def.fields[i].caption;
    if (!missing.isEmpty())
        throw ImportError(QStringLiteral("文件缺少必需的列：%1。请按模板的列标题填写第一行。")
                              .arg(missing.join(QStringLiteral("、"))));
    return fileColumn;
}

// Fields of these types take the cell's value rather than its shown text.
bool isNumeric(FieldType type) {
    return type == FieldType::Number || type == FieldType::Money || type == FieldType::Quantity ||
           type == FieldType::Factor;
}

class Checker {
public:
    // The member order matters here: known_ is built before codes_ and nodeCodes_, which are
    // seeded from its sets. Row codes avoid both the kind's codes and the clashing ones; node
    // codes avoid every code in treeTaken.
    Checker(const QSqlDatabase& db, ImportKind kind, const ImportOptions& options)
        : def_(importKind(kind)), options_(options), known_(load(db, kind)),
          codes_(def_.codeLength, known_.codes + known_.clash), nodeCodes_(4, known_.treeTaken) {}

    // Keeps a pointer to the plan for check and the checks it calls, so plan must outlive this
    // call. newNodes is read only after the last row, because category rows and path lookups add
    // nodes while they run.
    void run(ImportPlan& plan, const Sheet& sheet, const Progress& progress) {
        plan_ = &plan;
        const int codeField = def_.codeField();
        // Typed codes are reserved first, so a code made for a blank cell
        // never repeats one typed further down.
        if (codeField >= 0 && plan.hasField(codeField)) {
            for (const SheetRow& row : sheet.rows) {
                const QString code = row.text(plan.fileColumn[codeField]).trimmed();
                if (!code.isEmpty()) {
                    codes_.take(code);
                    nodeCodes_.take(code);
                    // fileCodes_ lets parent names and barcodes recognise a code typed in any row
                    // of the file, including rows further down.
                    fileCodes_.insert(code);
                }
            }
        }
        for (qsizetype i = 0; i < sheet.rows.size(); ++i) {
            plan.rows.append(check(sheet.rows[i]));
            // The callback is called at rows 0, 500, 1000 and so on; a false answer stops the
            // whole check with ImportCancelled.
            if (i % 500 == 0 && progress && !progress(i, sheet.rows.size()))
                throw ImportCancelled();
        }
        plan.newNodes = known_.tree.created();
    }

private:
    // Builds the row's trimmed values per field, with an empty string for each field the file
    // lacks. It then runs the kind's row check and merges in the faults the sheet reader recorded
    // per cell. At the end it counts the row under exactly one action.
    PreviewRow check(const SheetRow& row) {
        PreviewRow r;
        r.rowNumber = row.number;
        QList<RowProblem> faults;
        for (int i = 0; i < def_.fields.size(); ++i) {
            if (!plan_->hasField(i)) {
                r.values << QString();
                continue;
            }
            const int column = plan_->fileColumn[i];
            // Text takes what the sheet shows ("000123"), a number its value.
            r.values
                << (isNumeric(def_.fields[i].type) ? row.cells.value(column) : row.text(column)).trimmed();
            // row.faults is keyed by file column, while problems are keyed by the field's caption.
            if (row.faults.contains(column))
                faults.append({def_.fields[i].caption, row.faults.value(column)});
        }
        // Every field starts null, which means nothing is written for it unless a check fills it.
        r.out = QVariantList(def_.fields.size());
        if (def_.kind == ImportKind::OpeningStock)
            checkStockRow(r);
        else if (def_.kind == ImportKind::CustPrices)
            checkCustPriceRow(r);
        else
            checkCodeRow(r);
        // A cell without a value is the problem of its column; what the other
        // checks made of its text is beside the point. A skipped row is not
        // written, unless its code itself cannot be read.
        const QString codeCaption = def_.codeField() >= 0 ? def_.fields[def_.codeField()].caption : QString();
        // For example, an unreadable price in a row that is skipped because its code exists is
        // dropped, while an unreadable code cell still counts.
        faults.removeIf(
            [&](const RowProblem& f) { return r.action == RowAction::Skip && f.column != codeCaption; });
        if (!faults.isEmpty()) {
            // A cell fault replaces whatever the checks reported for the same column, and the
            // faults are listed first.
            r.problems.removeIf([&](const RowProblem& p) {
                return std::any_of(faults.begin(), faults.end(),
                                   [&](const RowProblem& f) { return f.column == p.column; });
            });
            r.problems = faults + r.problems;
        }
        // Any remaining problem turns Add, Update or Skip into Error.
        if (!r.problems.isEmpty())
            r.action = RowAction::Error;
        switch (r.action) {
        case RowAction::Add:
            ++plan_->added;
            break;
        case RowAction::Update:
            ++plan_->updated;
            break;
        case RowAction::Skip:
            ++plan_->skipped;
            break;
        case RowAction::Error:
            ++plan_->errorRows;
            break;
        }
        return r;
    }

    void problem(PreviewRow& r, int field, const QString& reason) {
        r.problems.append({def_.fields[field].caption, reason});
    }

    // The typed code faces the checks in a fixed order and reports only the first one it fails:
    // too long, repeated in an earlier row, clashing with the other kind, then equal to another
    // item's barcode. A blank code takes the next free code. When the sequence is used up, the row
    // goes on with an empty code and a problem.
    void checkCodeRow(PreviewRow& r) {
        const int codeField = def_.codeField();
        QString code = r.values[codeField];
        if (code.isEmpty()) {
            code = codes_.next();
            if (code.isEmpty())
                problem(r, codeField, QStringLiteral("编码已经用完，请填写编码"));
            r.values[codeField] = code;
        } else if (code.size() > def_.fields[codeField].width) {
            problem(r, codeField, QStringLiteral("编码超过%1个字符").arg(def_.fields[codeField].width));
        } else if (const int first = firstRowOfCode_.value(code); first > 0) {
            problem(r, codeField, QStringLiteral("编码与第%1行重复").arg(first));
        } else if (known_.clash.contains(code)) {
            problem(r, codeField, known_.clashText);
        } else if (const QString holder = known_.barcodeOwner.value(code);
                   !holder.isEmpty() && holder.section(QChar(0x1f), 0, 0) != code) {
            // A scan of the code would find the other item's barcode first.
            problem(r, codeField, QStringLiteral("编码与%1的条码相同，扫描时分不清").arg(ownerText(holder)));
        }
        // The first row is recorded even when it has problems, so later repeats still point back
        // to it.
        if (!code.isEmpty() && !firstRowOfCode_.contains(code))
            firstRowOfCode_.insert(code, r.rowNumber);
        r.out[codeField] = code;
        const bool exists = known_.codes.contains(code);
        // Existence is judged against the stored codes only; rows of the same file never make each
        // other updates.
        r.action = exists ? (options_.updateExisting ? RowAction::Update : RowAction::Skip) : RowAction::Add;
        if (r.action == RowAction::Skip)
            return; // a skipped row is not written, so its other cells do not matter

        // Further-unit fields are left to checkUnitGroup, and the code was handled above.
        for (int i = 0; i < def_.fields.size(); ++i)
            if (i != codeField && def_.fields[i].unitGroup == 0)
                checkField(r, i, code);

        if (def_.kind == ImportKind::Goods) {
            checkStockLimits(r);
            for (int group = kFirstUnitGroup; group <= kLastUnitGroup; ++group)
                checkUnitGroup(r, code, group);
        }
        if (def_.kind == ImportKind::GoodsTypes) {
            const int parentField = def_.fieldOf(FieldType::TreeNode);
            const int nameField = def_.fieldOf(FieldType::Name);
            // The parent column is null only on an update whose file lacks that column, so the
            // stored parent is kept.
            const QString parent =
                r.out[parentField].isNull() ? known_.tree.parentOf(code) : r.out[parentField].toString();
            if (parent == code)
                problem(r, parentField, QStringLiteral("上级类别不能是自己"));
            // Later rows may name this category as their parent.
            if (r.problems.isEmpty())
                known_.tree.add(code, r.values[nameField], parent);
        }
    }

    // Checks one field by its type and sets what to write for it. Codes, warehouses, existing
    // goods and customers, and factors are checked by the row and unit-group checks instead.
    void checkField(PreviewRow& r, int i, const QString& code) {
        const ImportField& f = def_.fields[i];
        const bool present = plan_->hasField(i);
        const QString v = r.values[i];
        const bool adding = r.action == RowAction::Add;
        switch (f.type) {
        case FieldType::Code:
            break;
        case FieldType::Name:
            if (v.isEmpty())
                problem(r, i, QStringLiteral("名称不能为空"));
            else if (v.size() > f.width)
                problem(r, i, QStringLiteral("超过%1个字符").arg(f.width));
            r.out[i] = v;
            break;
        case FieldType::Text:
            if (v.size() > f.width)
                problem(r, i, QStringLiteral("超过%1个字符").arg(f.width));
            else if (!f.choices.isEmpty() && !v.isEmpty() && !f.choices.contains(v))
                problem(r, i, QStringLiteral("只能是%1，或者留空").arg(f.choices.join(QStringLiteral("、"))));
            // On an update a blank text keeps the stored value; on an add it writes an empty
            // string.
            r.out[i] = (v.isEmpty() && !adding) ? QVariant() : QVariant(v);
            break;
        case FieldType::Number:
        case FieldType::Money:
        case FieldType::Quantity:
            checkNumber(r, i, adding);
            break;
        case FieldType::TreeNode:
            checkTreeNode(r, i, code, adding, present);
            break;
        case FieldType::Unit:
            if (!v.isEmpty() && !known_.units.contains(v))
                problem(r, i, QStringLiteral("计量单位“%1”不存在，请先在计量单位资料中增加").arg(v));
            // A blank unit is not reported here; only a named unit must exist.
            r.out[i] = (v.isEmpty() && !adding) ? QVariant() : QVariant(v);
            break;
        case FieldType::Barcode:
            // A goods item's own barcode is owned by its plain code.
            checkBarcode(r, i, code, code);
            break;
        case FieldType::Warehouse:
        case FieldType::ExistingGoods:
        case FieldType::ExistingCust:
        case FieldType::Factor:
            break;
        }
    }

    // Empty: none (an update keeps the stored one). The same code may come
    // again only for the same goods item and unit.
    void checkBarcode(PreviewRow& r, int i, const QString& owner, const QString& goodsNo) {
        const QString v = r.values[i];
        // Null by default, so a blank or over-long barcode writes nothing.
        r.out[i] = QVariant();
        if (v.isEmpty())
            return;
        if (v.size() > def_.fields[i].width) {
            problem(r, i, QStringLiteral("超过%1个字符").arg(def_.fields[i].width));
            return;
        }
        // fileBarcodes_ maps a barcode to the first row that used it and that row's owner; only a
        // different owner counts as a repeat.
        if (const auto first = fileBarcodes_.constFind(v);
            first != fileBarcodes_.cend() && first->second != owner)
            problem(r, i, QStringLiteral("条码“%1”与第%2行重复").arg(v).arg(first->first));
        else if (const QString holder = known_.barcodeOwner.value(v); !holder.isEmpty() && holder != owner)
            problem(r, i, QStringLiteral("条码“%1”已被%2使用").arg(v, ownerText(holder)));
        else if (v != goodsNo && (known_.codes.contains(v) || fileCodes_.contains(v)))
            problem(r, i, QStringLiteral("条码“%1”与货品编码“%1”相同，扫描时分不清").arg(v));
        // The first use is recorded even with a problem, so later rows are measured against it.
        if (!fileBarcodes_.contains(v))
            fileBarcodes_.insert(v, {r.rowNumber, owner});
        r.out[i] = v;
    }

    // A further unit's columns: all empty, or a known unit other than the
    // base unit with its factor; an existing unit keeps its factor, which the
    // stock of posted bills was counted with.
    void checkUnitGroup(PreviewRow& r, const QString& code, int group) {
        const int unitField = def_.fieldOfUnit(group, QStringLiteral("Unit_name"));
        const int factorField = def_.fieldOfUnit(group, QStringLiteral("Factor"));
        const QList<int> others = {factorField, def_.fieldOfUnit(group, QStringLiteral("BarCode")),
                                   def_.fieldOfUnit(group, QStringLiteral("InPrice")),
                                   def_.fieldOfUnit(group, QStringLiteral("OutPrice"))};
        const QString unit = r.values[unitField];
        // With no unit named, a factor, barcode or price in the group is reported against the unit
        // column, and the group is left blank.
        if (unit.isEmpty()) {
            if (std::any_of(others.begin(), others.end(), [&](int i) { return !r.values[i].isEmpty(); }))
                problem(r, unitField, QStringLiteral("填写了换算、条码或价格，但没有填写单位"));
            return;
        }
        const int baseField = def_.fieldOf(FieldType::Unit);
        // A blank base unit cell falls back to the stored one; for a new goods item that lookup
        // gives an empty string.
        const QString base =
            r.values[baseField].isEmpty() ? known_.baseUnit.value(code) : r.values[baseField];
        if (!known_.units.contains(unit))
            problem(r, unitField, QStringLiteral("计量单位“%1”不存在，请先在计量单位资料中增加").arg(unit));
        else if (unit == base)
            problem(r, unitField, QStringLiteral("单位“%1”与基本单位相同").arg(unit));
        // Compares with the earlier groups only, so group 3 checks the units of the groups from
        // kFirstUnitGroup up to 2, and each repeat is reported once.
        for (int g = kFirstUnitGroup; g < group; ++g)
            if (r.values[def_.fieldOfUnit(g, QStringLiteral("Unit_name"))] == unit)
                problem(r, unitField, QStringLiteral("单位“%1”与单位%2重复").arg(unit).arg(g));
        r.out[unitField] = unit;

        const QHash<QString, double> stored = known_.unitFactors.value(code);
        // A unit counts as existing only on an update, and only if this goods item already stores
        // it.
        const bool exists = r.action == RowAction::Update && stored.contains(unit);
        const QString factorText = r.values[factorField];
        // A blank factor is allowed only for an existing unit; out stays null and the stored
        // factor is kept.
        if (factorText.isEmpty()) {
            if (!exists)
                problem(r, factorField, QStringLiteral("请填写换算：1%1等于多少个基本单位").arg(unit));
        } else if (const std::optional<double> factor = parseCellNumber(factorText); !factor) {
            problem(r, factorField, QStringLiteral("不是有效的数字：“%1”").arg(factorText));
        } else if (*factor <= 0) {
            problem(r, factorField, QStringLiteral("换算必须大于0"));
        } else if (*factor == 1) {
            problem(r, factorField, QStringLiteral("换算为1的单位与基本单位相同，不必另设"));
        } else if (exists && std::abs(stored.value(unit) - *factor) > 1e-9) {
            problem(r, factorField,
                    QStringLiteral("单位“%1”的换算现为%2，导入不修改换算；要修改请在货品档案中进行")
                        .arg(unit)
                        .arg(stored.value(unit)));
        } else {
            r.out[factorField] = *factor;
        }
        // A further unit's barcode is owned by code plus unit, so the unit's own stored barcode is
        // no clash.
        checkBarcode(r, others[1], unitOwner(code, unit), code);
        // The prices are checked as if updating, so a blank one is neither required nor turned
        // into 0.
        for (int i : {others[2], others[3]}) {
            // An empty price is none: the base price times the factor.
            checkNumber(r, i, false);
            if (r.values[i].isEmpty())
                r.out[i] = QVariant();
        }
    }

    // A blank Quantity is always a problem, and any blank required field is one on an add. A blank
    // writes 0.0 on an add and null on an update. A value that fails parsing, is negative, or is a
    // zero Quantity leaves out as it was, which is null.
    void checkNumber(PreviewRow& r, int i, bool adding) {
        const ImportField& f = def_.fields[i];
        const QString v = r.values[i];
        if (v.isEmpty()) {
            if (f.type == FieldType::Quantity || (f.required && adding))
                problem(r, i, QStringLiteral("不能为空"));
            r.out[i] = adding ? QVariant(0.0) : QVariant();
            return;
        }
        const std::optional<double> number = parseCellNumber(v);
        if (!number) {
            problem(r, i, QStringLiteral("不是有效的数字：“%1”").arg(v));
            return;
        }
        if (*number < 0) {
            problem(r, i, QStringLiteral("不能为负数"));
            return;
        }
        if (f.type == FieldType::Quantity && *number == 0) {
            problem(r, i, QStringLiteral("必须大于0"));
            return;
        }
        // Prices and costs keep the money columns' 4 decimals, as typed ones do.
        r.out[i] = f.type == FieldType::Money ? roundToColumnScale(*number) : *number;
    }

    // Resolves the row's parent category or area to a code for out, or reports why it cannot.
    void checkTreeNode(PreviewRow& r, int i, const QString& code, bool adding, bool present) {
        const QString v = r.values[i];
        const bool categories = def_.kind == ImportKind::GoodsTypes;
        if (v.isEmpty()) {
            // A blank category parent means the top on an add, and also on an update whose file
            // has the column. A blank elsewhere is required only for new rows; on an update it
            // writes nothing.
            if (categories)
                r.out[i] = (adding || present) ? QVariant(TreeIndex::kTop) : QVariant();
            else if (adding)
                problem(r, i,
                        def_.kind == ImportKind::Goods
                            ? QStringLiteral("新货品必须填写货品类别")
                            : QStringLiteral("新%1必须填写所属区域").arg(def_.title));
            return;
        }
        const bool areas = def_.kind == ImportKind::Customers || def_.kind == ImportKind::Suppliers;
        const QString kindName = areas ? QStringLiteral("区域") : QStringLiteral("类别");
        // A category of the file may be named by its code before its own row.
        if (categories && fileCodes_.contains(v) && v != code) {
            r.out[i] = v;
            return;
        }
        // Categories made for a path share the code sequence of the rows.
        CodeSequence& sequence = categories ? codes_ : nodeCodes_;
        // resolve takes the lambda to draw a code for each node it has to create, and returns
        // either a code or an error text.
        const TreeIndex::Found found =
            known_.tree.resolve(v, kindName, [&sequence] { return sequence.next(); });
        if (!found.error.isEmpty()) {
            problem(r, i, found.error);
            return;
        }
        r.out[i] = found.code;
    }

    // Compares the limits only when both will be written. On an add a blank limit becomes 0.0, so
    // a minimum of 5 with a blank maximum is reported.
    void checkStockLimits(PreviewRow& r) {
        const int max = def_.fieldOfColumn(QStringLiteral("StockMax"));
        const int min = def_.fieldOfColumn(QStringLiteral("StockMin"));
        if (r.out[max].isNull() || r.out[min].isNull())
            return;
        if (r.out[min].toDouble() > r.out[max].toDouble())
            problem(r, min, QStringLiteral("最低库存大于最高库存"));
    }

    // Every opening-stock row is an add. A warehouse is taken first as a code, then as a name that
    // exactly one warehouse has. The warehouse and goods pair may appear only once in the file,
    // and the other fields are then checked with no row code.
    void checkStockRow(PreviewRow& r) {
        r.action = RowAction::Add;
        const int stockField = def_.fieldOf(FieldType::Warehouse);
        const int goodsField = def_.fieldOf(FieldType::ExistingGoods);
        const QString stock = r.values[stockField];
        QString stockCode;
        if (stock.isEmpty()) {
            problem(r, stockField, QStringLiteral("仓库不能为空"));
        } else if (known_.stockNames.contains(stock)) {
            stockCode = stock;
        } else {
            // keys() returns every warehouse code stored under that name; more than one means the
            // name alone cannot choose.
            const QStringList named = known_.stockNames.keys(stock);
            if (named.size() == 1)
                stockCode = named.first();
            else if (named.isEmpty())
                problem(r, stockField, QStringLiteral("仓库“%1”不存在").arg(stock));
            else
                problem(r, stockField,
                        QStringLiteral("名称为“%1”的仓库有%2个，请写仓库编码").arg(stock).arg(named.size()));
        }
        r.out[stockField] = stockCode;
        const QString goods = r.values[goodsField];
        if (goods.isEmpty())
            problem(r, goodsField, QStringLiteral("货品编码不能为空"));
        else if (!known_.goods.contains(goods))
            problem(r, goodsField, QStringLiteral("货品编码“%1”不存在").arg(goods));
        r.out[goodsField] = goods;
        if (!stockCode.isEmpty() && !goods.isEmpty()) {
            const QString key = stockCode + QChar(0) + goods;
            if (const int first = firstRowOfCode_.value(key); first > 0)
                problem(r, goodsField, QStringLiteral("同一仓库的货品与第%1行重复").arg(first));
            else
                firstRowOfCode_.insert(key, r.rowNumber);
        }
        for (int i = 0; i < def_.fields.size(); ++i)
            if (i != stockField && i != goodsField)
                checkField(r, i, QString());
    }

    // Both the customer and the goods item must already exist, and the pair may appear only once
    // in the file. An existing price makes the row an update, or a skip without the updating
    // option.
    void checkCustPriceRow(PreviewRow& r) {
        const int custField = def_.fieldOf(FieldType::ExistingCust);
        const int goodsField = def_.fieldOf(FieldType::ExistingGoods);
        const int priceField = def_.fieldOf(FieldType::Money);
        const QString cust = r.values[custField];
        const QString goods = r.values[goodsField];
        if (cust.isEmpty())
            problem(r, custField, QStringLiteral("客户编号不能为空"));
        else if (!known_.customers.contains(cust))
            problem(r, custField, QStringLiteral("客户编号“%1”不存在").arg(cust));
        if (goods.isEmpty())
            problem(r, goodsField, QStringLiteral("商品编号不能为空"));
        else if (!known_.goods.contains(goods))
            problem(r, goodsField, QStringLiteral("商品编号“%1”不存在").arg(goods));
        r.out[custField] = cust;
        r.out[goodsField] = goods;
        const QString key = pairKey(cust, goods);
        if (!cust.isEmpty() && !goods.isEmpty()) {
            if (const int first = firstRowOfCode_.value(key); first > 0)
                problem(r, goodsField, QStringLiteral("同一客户的商品与第%1行重复").arg(first));
            else
                firstRowOfCode_.insert(key, r.rowNumber);
        }
        const bool priced = known_.codes.contains(key);
        r.action = priced ? (options_.updateExisting ? RowAction::Update : RowAction::Skip) : RowAction::Add;
        // A skipped row that already has problems goes on, so its price is reported too.
        if (r.action == RowAction::Skip && r.problems.isEmpty())
            return; // a skipped row is not written, so its price does not matter
        // An empty price would keep nothing worth importing.
        if (r.values[priceField].isEmpty())
            problem(r, priceField, QStringLiteral("不能为空"));
        else
            checkNumber(r, priceField, true);
    }

    const ImportKindDef& def_;
    ImportOptions options_;
    Known known_;
    CodeSequence codes_;
    CodeSequence nodeCodes_;
    QSet<QString> fileCodes_;
    // Keyed by row code, by warehouse and goods, or by customer and goods pair, depending on the
    // kind; one Checker only ever holds one kind.
    QHash<QString, int> firstRowOfCode_;
    // Shared by base and unit barcodes, so a barcode is checked across both.
    QHash<QString, std::pair<int, QString>> fileBarcodes_; // barcode -> first row and its owner
    // Set by run; check and the row checks dereference it.
    ImportPlan* plan_ = nullptr;
};

} // namespace

ImportPlan checkSheet(const QSqlDatabase& db, ImportKind kind, const Sheet& sheet,
                      const ImportOptions& options, const Progress& progress) {
    const ImportKindDef& def = importKind(kind);
    ImportPlan plan;
    plan.kind = kind;
    // Columns are matched before the Checker loads anything, so a missing required column throws
    // before any query runs.
    plan.fileColumn = matchColumns(def, sheet.header, plan.unknownColumns);
    Checker checker(db, kind, options);
    checker.run(plan, sheet, progress);
    return plan;
}

QString actionText(RowAction action) {
    switch (action) {
    case RowAction::Add:
        return QStringLiteral("新增");
    case RowAction::Update:
        return QStringLiteral("更新");
    case RowAction::Skip:
        return QStringLiteral("跳过");
    case RowAction::Error:
        return QStringLiteral("错误");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

} // namespace qv::import
