/*
 * Shows filled layouts in a print preview and writes them as PDF. showPrintPreview lays the pages
 * out once and repaints that same list whenever the preview asks, on screen or for the printer. It
 * also adds an export action to the preview's tool bar that passes those pages to exportPdf.
 */
#include "printing/ui/printpreview.h"

#include "core/dialogs.h"
#include "core/errors.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

namespace qv::layout {

// The suggested file is the layout's name in the documents folder. An empty path means cancel;
// ".pdf" is added unless present in any case, so "a.PDF" stays as is. Exceptions from writePdf
// reach the caller.
bool exportPdf(QWidget* parent, Dialogs& dialogs, const LayoutTemplate& layout, const QList<Page>& pages) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("导出PDF"),
                                                QDir(folder).filePath(layout.name + QStringLiteral(".pdf")),
                                                QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    writePdf(path, layout, pages);
    dialogs.ShowInfo(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void showPrintPreview(QWidget* parent, Dialogs& dialogs, const LayoutTemplate& layout, const ReportData& data,
                      const RenderOptions& options) {
    // The lambdas below capture these locals by reference, which holds only because exec() blocks
    // until the preview closes.
    const QList<Page> pages = layoutPages(layout, data, options);

    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode lets the painting address the whole sheet rather than the printable area; it
    // is set on the target again before each paint.
    printer.setFullPage(true);
    printer.setDocName(layout.name);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        target->setFullPage(true);
        paintDocument(*target, pages, layout.page);
    });
    // The export action is added only when the preview has a tool bar child.
    if (auto* toolBar = preview.findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QAction* pdf = toolBar->addAction(QStringLiteral("导出PDF"));
        pdf->setObjectName(QStringLiteral("exportPdf"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&] {
            try {
                exportPdf(&preview, dialogs, layout, pages);
            } catch (const std::exception& e) {
                dialogs.ShowError(errorText(e));
            }
        });
    }
    preview.resize(1100, 800);
    preview.exec();
}

} // namespace qv::layout
