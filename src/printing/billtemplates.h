#pragma once

#include "printing/layouttemplate.h"

namespace qv::layout {

// The layouts shipped in Report/: one per goods-bill type (CG … TJ) on paper
// of 210 × 127 mm with seven line rows, and one per money bill (SK, FK) on
// 210 × 80 mm. The files in Report/ are written from these by
// make_default_templates; the operator changes them in the designer.
LayoutTemplate defaultBillTemplate(const QString& typeCode);

// The types that have a default layout, goods bills first.
QStringList billTemplateTypes();

} // namespace qv::layout
