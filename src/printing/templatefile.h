#pragma once

#include "printing/layouttemplate.h"

#include <QByteArray>
#include <QString>

namespace qv::layout {

// Report/*.rtm files: readable JSON,
//   {"format": "quorvel-layout", "version": 1, "name": …, "page": {…},
//    "masterSource": …, "detailSource": …, "bands": [{"kind": "pageHeader",
//    "height": 35.8, "items": [{"type": "field", "x": …, "y": …, "width": …,
//    "height": …, "source": "DBPipelineM", "field": "BillNo", "font": {…}, …}]}]}
// Unknown keys are ignored; a file of a newer format version is refused,
// never misread.

// Throws qv::Error naming the file and the cause.
LayoutTemplate loadTemplate(const QString& path);
void saveTemplate(const LayoutTemplate& layout, const QString& path);

// The same for bytes; `origin` names the source in messages.
LayoutTemplate parseTemplate(const QByteArray& json, const QString& origin);
QByteArray serializeTemplate(const LayoutTemplate& layout);

// Why a label sheet does not fit its paper; empty when it does (or when the
// layout is no label sheet).
QString labelSheetProblem(const LabelSheet& labels, const PageSetup& page);

// Path of a window's template in the program folder: Report/<name>.rtm.
// The layout designer saves there.
QString templatePath(const QString& templateName);

// The template to print with: the program folder's own copy once an operator
// changed it, else the one the installation delivered.
QString templateReadPath(const QString& templateName);

} // namespace qv::layout
