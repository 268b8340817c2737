#pragma once

#include "import/importcheck.h"

#include "core/clock.h"

#include <QDate>
#include <QStringList>

namespace qv {
class DmData;
}

namespace qv::import {

struct ImportResult {
    int added = 0;
    int updated = 0;
    int skipped = 0;
    int nodesCreated = 0; // categories or areas
    QStringList bills;    // opening stock: the stock-in bills written
};

inline const QString kOpeningStockRemark = QStringLiteral("期初库存导入");

// Writes a checked plan in one transaction: the new categories or areas, the
// rows with prepared statements, the tree's closure rows when nodes were made
// or moved, for opening stock one unposted product stock-in bill per
// warehouse. A cancel through progress or any failure rolls everything back.
// The name caches are told afterwards. Throws ImportError for a plan with
// errors or nothing to write, ImportCancelled, DbError.
ImportResult writePlan(DmData& data, const ImportPlan& plan, const QString& operatorId,
                       const QString& operatorName, const Progress& progress = {},
                       const QDate& today = currentDate());

} // namespace qv::import
