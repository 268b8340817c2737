#pragma once

#include <QString>
#include <optional>

namespace qv::import {

// A number of a spreadsheet cell: what a person typed, by the rules of every
// typed number of the program (parseTypedNumber), or the value of a number
// cell as the writing program stored it (exponent form too). Refuses what is
// not a finite number or does not fit the money columns. Empty optional: not
// a number.
std::optional<double> parseCellNumber(const QString& text);

} // namespace qv::import
