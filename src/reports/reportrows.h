#pragma once

#include "core/lookups.h"
#include "masterdata/goodsunits.h"
#include "reports/reportdef.h"

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QVariant>
#include <optional>

namespace qv {

// Turns a statement's rows into a report's rows: every column of the
// definition in order, codes named, line amounts computed, numbers and dates
// typed. A long list names the same few goods and partners many times, so
// each code is looked up once per computer (one per run).
class ReportRowComputer {
public:
    ReportRowComputer(const ReportDef& def, Lookups& lookups, const QSqlRecord& fields);

    // Appends the computed rows to `out`; adds the Total::MoneyOfExact
    // columns' values before rounding to `exactSums`.
    void compute(const QList<QVariantList>& rows, QList<QVariantList>& out, QHash<int, double>& exactSums);

private:
    const ReportDef& def_;
    Lookups& lookups_;
    QList<int> source_;
    int goodsAt_ = -1;
    int qtyAt_ = -1;
    int priceAt_ = -1;
    int discountAt_ = -1;
    int amountAt_ = -1;
    QHash<QString, std::optional<GoodsColumns>> goodsSeen_;
    QHash<QString, QList<GoodsUnit>> units_; // read once, where a column shows 辅助数量
    QList<QHash<QString, QString>> namesSeen_;
    struct LastName {
        bool known = false;
        QString code;
        QString name;
    };
    QList<LastName> lastNames_; // per column, the last code named
};

} // namespace qv
