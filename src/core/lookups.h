#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace qv {

enum class LookupTable { Stock, Salesman, Cust, Area, Supplier, Goods, GoodsType, Employee, PayMethod };

// The table a lookup reads with its code and name columns, for a statement
// that orders rows by a name.
struct LookupColumns {
    QString table;
    QString key;
    QString name;
};
LookupColumns lookupColumns(LookupTable table);

// What a goods-bill line shows of its goods item.
struct GoodsColumns {
    QString name;
    QString unitName;
    QString unitSpec;
};

// Code-to-name lookups for the computed columns of every window. They run
// once per shown row and column, so each table is read whole into memory once
// and answered from there. A copy is read again when the table's change
// counter (MasterChanges, kept by triggers at every workstation's save) has
// moved; the counters are read at most once a second, so a name changed at
// another workstation shows within about a second without reading whole
// tables per cell. In the larger tables (customers, suppliers, areas, goods,
// categories) a code missing from the copy is asked for once on its own, so a
// row added a moment ago still finds its name.
class Lookups {
public:
    explicit Lookups(QString connectionName);

    QString GetStockName(const QString& code) { return name(LookupTable::Stock, code); }
    QString GetSalesmanName(const QString& code) { return name(LookupTable::Salesman, code); }
    QString GetCustName(const QString& code) { return name(LookupTable::Cust, code); }
    QString GetAreaName(const QString& code) { return name(LookupTable::Area, code); }
    QString GetSupplierName(const QString& code) { return name(LookupTable::Supplier, code); }
    QString GetGoodsName(const QString& code) { return name(LookupTable::Goods, code); }
    QString GetGoodsTypeName(const QString& code) { return name(LookupTable::GoodsType, code); }
    QString GetEmployeeName(const QString& code) { return name(LookupTable::Employee, code); }
    QString GetPayMethodName(const QString& code) { return name(LookupTable::PayMethod, code); }

    QString name(LookupTable table, const QString& code);

    std::optional<GoodsColumns> goodsColumns(const QString& goodsNo);
    // Writes goods_name, Unit_name and UnitSpec of the line's goods item into
    // the line; leaves them as they are when the goods item does not exist.
    void FillGoodsColumns(QSqlRecord& line);

    // The changed flags (GoodsChanged, CustChanged, ...): a master-data window
    // calls this after it saved a row of the table, so that its own change
    // shows at once.
    void markChanged(LookupTable table);

    // The connection the names are read on.
    QSqlDatabase database() const { return db(); }

    // How many times a table was read whole; lets tests see the cache work.
    int loadCount(LookupTable table) const { return caches_[static_cast<int>(table)].loads; }

private:
    struct Entry {
        QString name;
        GoodsColumns goods; // goods only
        bool exists = false;
    };
    struct Cache {
        QHash<QString, Entry> rows;
        bool loaded = false;
        qint64 counter = -1; // the table's change counter when it was read
        int loads = 0;
    };
    static constexpr int kTableCount = 9;

    const Entry& entry(LookupTable table, const QString& code);
    void load(LookupTable table, Cache& cache);
    Entry fetchOne(LookupTable table, const QString& code);
    void checkCounters();
    QSqlDatabase db() const;

    QString connectionName_;
    Cache caches_[kTableCount];
    QHash<QString, qint64> counters_;
    qint64 lastCounterCheck_ = -1;
};

} // namespace qv
