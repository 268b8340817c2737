#pragma once

#include "printing/layouttemplate.h"
#include "printing/reportdata.h"

#include <QList>
#include <QPagedPaintDevice>
#include <QPainter>

namespace qv::layout {

// One item placed on a page, with its text resolved.
struct PlacedItem {
    const Item* item = nullptr;
    QRectF rect; // mm from the top left of the paper
    QString text;
};

struct Page {
    QList<PlacedItem> items;
};

struct RenderOptions {
    // At most this many detail rows per page (0: as many as fit). Bills pass
    // their lines-per-page value, so padded rows and pages line up.
    int maxDetailRowsPerPage = 0;
};

// Lays the template out over the data: the page header and footer on every
// page, the title once at the start, a detail band per row of the detail
// source, the summary once at the end. Always at least one page; a band
// taller than the page still takes one page rather than looping.
QList<Page> layoutPages(const LayoutTemplate& layout, const ReportData& data,
                        const RenderOptions& options = {});

// The text a field shows for a value, after the item's format.
QString formatValue(const QVariant& value, const NumberFormat& format);

// Paints one page; the painter's device is the paper (full page, no margins
// of its own). Texts use the item's font at its physical size.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// Paints every page onto a paged device (printer, PDF writer) that the caller
// has set to the template's paper size.
void paintDocument(QPagedPaintDevice& device, const QList<Page>& pages, const PageSetup& page);

// Writes the pages as a PDF file. Throws qv::Error when the file cannot be written.
void writePdf(const QString& path, const LayoutTemplate& layout, const QList<Page>& pages);

} // namespace qv::layout
