/*
 * Writes a company's master data in one transaction, then rebuilds the closure tables of the goods
 * category and area trees. It writes the company's own record, units, a two-level category tree, a
 * two-level area tree, goods, warehouses, customers, suppliers, salesmen, employees and payment
 * methods. Codes are built from positions, so a child code is its parent's code plus two digits.
 * The numbers of goods, customers and suppliers grow with the requested bill count. Every random
 * choice goes through the caller's generator, so the same generator state gives the same rows. The
 * returned MasterData collects the codes, goods prices and customer addresses as the rows are
 * written.
 */
#include "generator_masterdata.h"

#include "core/sql.h"
#include "masterdata/treemaintenance.h"

#include <QHash>
#include <QSqlQuery>
#include <array>

namespace qv::gen {

namespace {

// One top category: three subcategory names, four goods base names, the goods' unit, and the
// lowest and highest price in whole units. Prices are drawn in tenths within that range.
struct Category {
    const char* name;
    std::array<const char*, 3> children;
    // Goods of the subcategories: base name, unit, lowest and highest price.
    std::array<const char*, 4> goods;
    const char* unit;
    int minPrice;
    int maxPrice;
};

// clang-format off
const std::array<Category, 5> kCategories = {{
    {"五金工具", {"手动工具", "电动工具", "量具"},
     {"活动扳手", "十字螺丝刀", "钢丝钳", "卷尺"}, "把", 8, 180},
    {"电工器材", {"电线电缆", "开关插座", "照明灯具"},
     {"铜芯电线", "单控开关", "五孔插座", "LED灯泡"}, "个", 3, 260},
    {"水暖管件", {"PPR管材", "阀门", "卫浴配件"},
     {"PPR水管", "铜球阀", "角阀", "软管"}, "根", 5, 150},
    {"紧固件", {"螺栓", "螺母", "膨胀螺丝"},
     {"六角螺栓", "不锈钢螺母", "膨胀螺丝", "平垫圈"}, "盒", 4, 60},
    {"劳保用品", {"手套", "安全帽", "工作服"},
     {"劳保手套", "安全帽", "反光背心", "防护眼镜"}, "副", 2, 90},
}};
// clang-format on

const std::array<const char*, 10> kUnits = {"个", "把", "根", "盒", "副", "卷", "米", "箱", "包", "台"};
// Each goods item gets one of these, both in its spec column and in brackets after its name.
const std::array<const char*, 8> kSpecs = {"小号", "中号", "大号", "加厚", "8寸", "10寸", "1.5mm", "2.5mm"};

struct Region {
    const char* name;
    std::array<const char*, 3> cities;
};
const std::array<Region, 4> kRegions = {{
    {"华东", {"上海", "杭州", "苏州"}},
    {"华南", {"广州", "深圳", "厦门"}},
    {"华北", {"北京", "天津", "石家庄"}},
    {"西南", {"成都", "重庆", "昆明"}},
}};

const std::array<const char*, 10> kShopWords = {"恒通", "永兴", "鑫源", "宏达", "顺发",
                                                "利民", "金盛", "华联", "安泰", "嘉和"};
const std::array<const char*, 4> kCustomerKinds = {"五金商行", "建材经营部", "机电商贸有限公司",
                                                   "装饰工程公司"};
const std::array<const char*, 4> kSupplierKinds = {"五金制品厂", "电器有限公司", "管业有限公司",
                                                   "实业有限公司"};
const std::array<const char*, 12> kSurnames = {"王", "李", "张", "刘", "陈", "杨",
                                               "赵", "黄", "周", "吴", "徐", "孙"};
const std::array<const char*, 12> kGivenNames = {"伟", "芳", "娜", "敏", "静", "强",
                                                 "磊", "洋", "勇", "军", "杰", "丽"};
const std::array<const char*, 4> kWarehouses = {"总仓", "一号门市", "二号门市", "成品仓"};
const std::array<const char*, 4> kPayMethods = {"现金", "银行转帐", "支票", "承兑汇票"};

// Zero-pads to four digits, so 7 gives "0007". Numbers above 9999 keep all their digits.
QString code4(int n) {
    return QString::number(n).rightJustified(4, u'0');
}

// A surname and two given-name characters, each drawn on its own, so the same name can repeat.
QString personName(QRandomGenerator& random) {
    return QString::fromUtf8(kSurnames[random.bounded(int(kSurnames.size()))]) +
           QString::fromUtf8(kGivenNames[random.bounded(int(kGivenNames.size()))]) +
           QString::fromUtf8(kGivenNames[random.bounded(int(kGivenNames.size()))]);
}

QString phone(QRandomGenerator& random) {
    // bounded(a, b) excludes b, so the area part runs 10..98 and the number 60000000..89999998, as
    // in "021-6xxxxxxx".
    return QStringLiteral("0%1-%2").arg(random.bounded(10, 99)).arg(random.bounded(60000000, 89999999));
}

// The partners of one kind, spread over the cities; returns their codes and
// addresses.
void writePartners(const QSqlDatabase& db, QRandomGenerator& random, const char* table, int count,
                   const std::array<const char*, 4>& kinds, QStringList& codes, QStringList& addresses) {
    // Prepared once per table, with the table name substituted into the statement text.
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO %1 (Cust_No, Cust_Name, Area_no, LianXR, TelNo, ShouJiNo, "
                       "AddRess, BankName, BankAccount, TaxNo, QichuAmt) VALUES (:no, :name, :area, "
                       ":contact, :tel, :mobile, :address, :bank, :account, :tax, :opening)")
            .arg(QLatin1String(table)));
    for (int i = 1; i <= count; ++i) {
        // The area code is the region and city positions, plus one, in two digits each. This
        // matches the Area codes writeMasterData writes: region index 1 and city index 2 give
        // "0203".
        const int region = random.bounded(int(kRegions.size()));
        const int city = random.bounded(3);
        const QString cityName = QString::fromUtf8(kRegions[region].cities[city]);
        const QString no = code4(i);
        const QString address = cityName + QStringLiteral("市%1路%2号")
                                               .arg(QString::fromUtf8(kShopWords[random.bounded(10)]))
                                               .arg(random.bounded(1, 300));
        // A third of the partners start with money owed from before.
        const double opening = random.bounded(3) == 0 ? random.bounded(10, 500) * 100.0 : 0.0;
        insert.bindValue(":no", no);
        // The shop word cycles every partner and the kind changes every ten, so names repeat after
        // 40 partners. From the 41st on, the partner's number is appended. For i = 43 that means
        // shop word 2, kind 0 and the suffix "43".
        insert.bindValue(":name", cityName + QString::fromUtf8(kShopWords[(i - 1) % 10]) +
                                      QString::fromUtf8(kinds[(i - 1) / 10 % 4]) +
                                      (i > 40 ? QString::number(i) : QString()));
        insert.bindValue(":area", QString::number(region + 1).rightJustified(2, u'0') +
                                      QString::number(city + 1).rightJustified(2, u'0'));
        insert.bindValue(":contact", personName(random));
        insert.bindValue(":tel", phone(random));
        insert.bindValue(":mobile", QStringLiteral("13%1").arg(random.bounded(100000000, 999999999)));
        insert.bindValue(":address", address);
        insert.bindValue(":bank", QStringLiteral("工商银行%1支行").arg(cityName));
        // A fixed 16-digit base plus 1..99999998, so account numbers stay 16 digits.
        insert.bindValue(":account", QString::number(6222020000000000LL + random.bounded(1, 99999999)));
        insert.bindValue(":tax", QStringLiteral("9133%1").arg(random.bounded(10000000, 99999999)));
        insert.bindValue(":opening", opening);
        if (!insert.exec())
            raiseSqlError(insert.lastError(), insert.lastQuery());
        codes << no;
        addresses << address;
    }
}

// The prefix names the columns as prefix_No and prefix_Name. Codes run 0001 up to count, with a
// random person's name each.
void writeNames(const QSqlDatabase& db, QRandomGenerator& random, const char* table, const char* prefix,
                int count, QStringList& codes) {
    const QString sql = QStringLiteral("INSERT INTO %1 (%2_No, %2_Name) VALUES (:no, :name)")
                            .arg(QLatin1String(table), QLatin1String(prefix));
    for (int i = 1; i <= count; ++i) {
        runSql(db, sql, {{"no", code4(i)}, {"name", personName(random)}});
        codes << code4(i);
    }
}

} // namespace

MasterData writeMasterData(const QSqlDatabase& db, QRandomGenerator& random, int bills) {
    MasterData m;
    // Every master-data row below is written under this one transaction and committed before the
    // trees are built.
    Transaction tx(db);

    // Updates the existing company row with code 0001 rather than inserting one; without such a
    // row nothing changes.
    runSql(
        db,
        "UPDATE DanWei SET 单位名称 = :name, 地址电话 = :address, 税务登记号 = :tax, 开户银行及帐号 = :bank "
        "WHERE 单位编码 = '0001'",
        {{"name", QStringLiteral("示范五金机电有限公司")},
         {"address", QStringLiteral("杭州市文一路88号 0571-88886666")},
         {"tax", QStringLiteral("913301060000000000")},
         {"bank", QStringLiteral("工商银行文一路支行 1202020000000000000")}});

    // Ten units coded 01 to 10, in the order of kUnits.
    for (std::size_t i = 0; i < kUnits.size(); ++i)
        runSql(
            db, "INSERT INTO unit (Unit_no, Unit_name) VALUES (:no, :name)",
            {{"no", QString::number(i + 1).rightJustified(2, u'0')}, {"name", QString::fromUtf8(kUnits[i])}});
    m.units = int(kUnits.size());

    // The category tree: five top categories of three subcategories; goods
    // belong to the subcategories.
    QStringList leafCategories;
    QList<const Category*> leafOwner;
    // Top categories 01..05 with children such as 0302, which is the second child of 03. That
    // gives 15 leaves and 20 categories in all. Only the leaves receive goods.
    for (std::size_t c = 0; c < kCategories.size(); ++c) {
        const QString top = QString::number(c + 1).rightJustified(2, u'0');
        runSql(db, "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES (:no, :name, '0000')",
               {{"no", top}, {"name", QString::fromUtf8(kCategories[c].name)}});
        for (std::size_t s = 0; s < kCategories[c].children.size(); ++s) {
            const QString child = top + QString::number(s + 1).rightJustified(2, u'0');
            runSql(db,
                   "INSERT INTO GoodsType (GoodsType_no, GoodsType_name, Prevno) VALUES (:no, :name, :up)",
                   {{"no", child}, {"name", QString::fromUtf8(kCategories[c].children[s])}, {"up", top}});
            leafCategories << child;
            leafOwner << &kCategories[c];
        }
        m.categories += 1 + int(kCategories[c].children.size());
    }

    // Four regions 01..04, each with three cities coded like 0103, making 16 areas.
    for (std::size_t r = 0; r < kRegions.size(); ++r) {
        const QString top = QString::number(r + 1).rightJustified(2, u'0');
        runSql(db, "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES (:no, :name, '0000')",
               {{"no", top}, {"name", QString::fromUtf8(kRegions[r].name)}});
        for (std::size_t c = 0; c < kRegions[r].cities.size(); ++c)
            runSql(db, "INSERT INTO Area (Area_no, Area_Name, Prevno) VALUES (:no, :name, :up)",
                   {{"no", top + QString::number(c + 1).rightJustified(2, u'0')},
                    {"name", QString::fromUtf8(kRegions[r].cities[c])},
                    {"up", top}});
        m.areas += 1 + int(kRegions[r].cities.size());
    }

    // About one goods item per 50 bills, so that items recur on many bills.
    const int goodsCount = qBound(60, bills / 50, 2000);
    QSqlQuery goods(db);
    goods.prepare(
        "INSERT INTO goods (Goods_no, Goods_name, UnitSpec, Unit_name, GoodsType_no, Price, StockMax, "
        "StockMin, StockSum, AvgPrice) VALUES (:no, :name, :spec, :unit, :type, :price, :max, :min, 0, 0)");
    for (int i = 0; i < goodsCount; ++i) {
        // Goods go round-robin over the 15 leaves, so each leaf gets the same count or one more.
        const int leaf = i % int(leafCategories.size());
        const Category& category = *leafOwner[leaf];
        const QString base = QString::fromUtf8(category.goods[random.bounded(4)]);
        const QString spec = QString::fromUtf8(kSpecs[random.bounded(int(kSpecs.size()))]);
        // Drawn in tenths: a range of 8 to 180 becomes 80..1799, so a price from 8.0 to 179.9.
        const double price = random.bounded(category.minPrice * 10, category.maxPrice * 10) / 10.0;
        // The code is the leaf code plus a four-digit running number, so item index 6 in leaf 0102
        // gets 01020007. The third value is 70% of the price rounded to cents: 12.3 gives
        // qRound(861.0) / 100 = 8.61.
        GoodsItem item{leafCategories[leaf] + QString::number(i + 1).rightJustified(4, u'0'), price,
                       qRound(price * 70.0) / 100.0};
        goods.bindValue(":no", item.code);
        goods.bindValue(":name", base + QStringLiteral("（%1）").arg(spec));
        goods.bindValue(":spec", spec);
        goods.bindValue(":unit", QString::fromUtf8(category.unit));
        goods.bindValue(":type", leafCategories[leaf]);
        goods.bindValue(":price", price);
        // Stock limits are fixed at 500 and 20. Stock quantity and average price start at 0 in the
        // statement itself.
        goods.bindValue(":max", 500.0);
        goods.bindValue(":min", 20.0);
        if (!goods.exec())
            raiseSqlError(goods.lastError(), goods.lastQuery());
        m.goods << item;
    }

    // Four warehouses coded 01..04.
    for (std::size_t w = 0; w < kWarehouses.size(); ++w) {
        const QString no = QString::number(w + 1).rightJustified(2, u'0');
        runSql(db, "INSERT INTO stockCode (Stock_no, Stock_name) VALUES (:no, :name)",
               {{"no", no}, {"name", QString::fromUtf8(kWarehouses[w])}});
        m.warehouses << no;
    }

    QStringList supplierAddresses;
    // Customers number bills / 300, clamped to 20..400; suppliers number bills / 1000, clamped to
    // 10..150. With 30000 bills that makes 100 customers and 30 suppliers. Supplier addresses are
    // collected here but not returned.
    writePartners(db, random, "Cust", qBound(20, bills / 300, 400), kCustomerKinds, m.customers,
                  m.customerAddresses);
    writePartners(db, random, "GongYing", qBound(10, bills / 1000, 150), kSupplierKinds, m.suppliers,
                  supplierAddresses);
    // Six salesmen and eight employees, whatever the bill count.
    writeNames(db, random, "YeWuYuan", "YeWuYuan", 6, m.salesmen);
    writeNames(db, random, "YuanGong", "YuanGong", 8, m.employees);
    for (std::size_t p = 0; p < kPayMethods.size(); ++p) {
        const QString no = QString::number(p + 1).rightJustified(2, u'0');
        // Each payment method is written with the same code and name into both tables.
        for (const char* table : {"SFkCode", "结算方式"})
            runSql(db,
                   QStringLiteral("INSERT INTO %1 (ShouFu_No, ShouFu_Name) VALUES (:no, :name)")
                       .arg(QString::fromUtf8(table)),
                   {{"no", no}, {"name", QString::fromUtf8(kPayMethods[p])}});
        m.payMethods << no;
    }
    tx.commit();
    // The closure rows the lists read, as the tree maintenance writes them
    // (in a transaction of its own).
    MakeTree(db, {"GoodsType", "GoodsType_no", "Prevno", "GoodsTypeTree"});
    MakeTree(db, {"Area", "Area_no", "Prevno", "AreaTree"});
    return m;
}

} // namespace qv::gen
