#pragma once

#include "core/appcontext.h"
#include "core/datatable.h"

#include <QList>
#include <QString>

namespace qv {

class OperatorRights;

// The rights that hide figures: without "查看成本和毛利" no average cost,
// amount at cost, gross profit or profit rate; without "查看进价" no price or
// amount of a purchase. The columns are left out, not blanked, wherever a
// list leaves the program (grid, totals, print, export, chart), and the
// windows that are nothing but such figures do not open (rights.cpp).
inline const QString kViewCostRight = QStringLiteral("ViewCost");
inline const QString kViewPurchasePriceRight = QStringLiteral("ViewPurchasePrice");

// The one place that decides which columns an operator may see. Every list
// asks it with its columns' meanings.
class ColumnRights {
public:
    // Everything shown.
    static ColumnRights all() { return {true, true}; }
    static ColumnRights none() { return {false, false}; }
    static ColumnRights of(const OperatorRights& rights);
    // The logged-in operator's, read now; without a login (tools and tests
    // that open a window alone) everything is shown. A database error shows
    // nothing that needs a right.
    static ColumnRights ofOperator(AppContext& context);

    bool seesCost() const { return cost_; }
    bool seesPurchasePrices() const { return purchase_; }
    bool mayShow(ColumnMeaning meaning) const;
    QList<TableColumn> visible(const QList<TableColumn>& columns) const;
    // Any list whose items carry a TableColumn as `column`.
    template <typename C> QList<C> visibleOf(const QList<C>& items) const {
        QList<C> out;
        for (const C& item : items)
            if (mayShow(item.column.meaning))
                out << item;
        return out;
    }

private:
    ColumnRights(bool cost, bool purchase) : cost_(cost), purchase_(purchase) {}
    bool cost_ = true;
    bool purchase_ = true;
};

// What a line's price and amount of a goods bill type tell: a purchase
// price, a cost (the warehouse bills value their lines at average cost), or
// nothing hidden (sales).
ColumnMeaning lineValueMeaning(const QString& billType);

} // namespace qv
