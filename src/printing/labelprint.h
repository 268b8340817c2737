#pragma once

#include "core/logincontext.h"
#include "printing/layouttemplate.h"
#include "printing/reportdata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qv::layout {

// The goods label layout in Report/ and what it is given: one row of the
// detail source "DBPipelineD" per label, with these fields.
inline const QString kGoodsLabelTemplate = QStringLiteral("FrmGoodsLabel");
QStringList labelFields(); // Goods_no Goods_name UnitSpec Unit_name Factor Price BarCode LabelCode

// Labels of one goods item in one of its units.
struct LabelRequest {
    QString goodsNo;
    QString unitName; // a further unit's name; empty: the base unit
    int count = 1;
    // For the dialog that asks for the counts.
    QString goodsName;
    QString unitCaption; // the unit as shown: the base unit's name or the further unit's
};

// The goods in their base unit (count 1) and each of their further units
// (count 0), in the order of the codes given; unknown codes are left out.
QList<LabelRequest> goodsLabelRequests(const QSqlDatabase& db, const QStringList& goodsNos);

// A purchase receipt's lines: as many labels as units received, in the unit
// each line was entered in (a part unit counts whole).
QList<LabelRequest> receiptLabelRequests(const QSqlDatabase& db, const QString& billNo);

// The rows to print: `count` rows per request. Price is the unit's own sale
// price, else the base price times the factor; LabelCode is the barcode, or
// the goods code where there is none (the code scans too). The company name
// is the master source's CompanyName and label Label14.
ReportData goodsLabelData(const QSqlDatabase& db, const LoginContext& login,
                          const QList<LabelRequest>& requests);

// The shipped layout: A4 with 3 × 8 labels of 63.5 × 33.9 mm, each with the
// name, code, 规格 (size or model), price per unit and a Code 128 of LabelCode.
LayoutTemplate defaultLabelTemplate();

} // namespace qv::layout
