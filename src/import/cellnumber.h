#pragma once

#include <QString>
#include <optional>

namespace qv::import {

// A number as a person typed it into a spreadsheet cell: spaces around it
// (also full-width ones), full-width digits, signs and points, thousands
// separators. Refuses what is not a finite number and what has more than 15
// digits before the point, which the money columns (NUMERIC(19,4)) could not
// hold. Empty optional: not a number.
std::optional<double> parseCellNumber(const QString& text);

} // namespace qv::import
