#pragma once

#include "printing/layouttemplate.h"
#include "printing/renderer.h"
#include "printing/reportdata.h"

class QWidget;

namespace qv {
class Dialogs;
}

namespace qv::layout {

// The screen preview of a filled layout, from which the operator prints;
// its tool bar also offers "导出PDF".
void showPrintPreview(QWidget* parent, Dialogs& dialogs, const LayoutTemplate& layout, const ReportData& data,
                      const RenderOptions& options = {});

// Asks for a file name and writes the pages as PDF; false when cancelled.
bool exportPdf(QWidget* parent, Dialogs& dialogs, const LayoutTemplate& layout, const QList<Page>& pages);

} // namespace qv::layout
