#pragma once

#include "posting/postingerror.h"

#include <QDate>
#include <QString>

namespace qv {

class PreparedStatements;

// The work of PostingService::postGoodsBill and unpostGoodsBill inside the
// transaction the service opened.
void postGoodsBillWith(PreparedStatements& sql, const QString& billNo, const QString& operatorName,
                       const QDate& today, const PostingConsent& consent = {});
void unpostGoodsBillWith(PreparedStatements& sql, const QString& billNo, const QString& operatorName,
                         const QDate& today, const PostingConsent& consent = {});

// Marks a bill header (CRBillM or ShouFuKBill) posted or not posted.
void markBillHeader(PreparedStatements& sql, const QString& table, const QString& billNo, bool posted,
                    const QString& operatorName, const QDate& today);

} // namespace qv
