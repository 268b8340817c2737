// Writes the shipped layouts into a Report folder: make_default_templates <folder>
#include "printing/billprint.h"
#include "printing/billtemplates.h"
#include "printing/labelprint.h"
#include "printing/templatefile.h"
#include "reports/ledgerdefs.h"
#include "reports/reportcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Saves the default template of each bill type, the default goods label template and the default
// template of each report definition that names one into the folder given as the only argument,
// each as <name>.rtm. Any other argument count prints the usage and exits with 2. Nothing here
// catches a failing saveTemplate, so it ends the program. Definitions from both report lists are
// gathered first, and those with an empty templateName are skipped.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_templates <Report folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QString& type : qv::layout::billTemplateTypes()) {
        const QString path = folder.filePath(qv::layout::billTemplateName(type) + ".rtm");
        qv::layout::saveTemplate(qv::layout::defaultBillTemplate(type), path);
    }
    qv::layout::saveTemplate(qv::layout::defaultLabelTemplate(),
                             folder.filePath(qv::layout::kGoodsLabelTemplate + ".rtm"));
    QList<const qv::ReportDef*> defs;
    for (const QList<qv::ReportDef>* list : {&qv::reportDefs(), &qv::stockAndLedgerDefs()})
        for (const qv::ReportDef& def : *list)
            defs << &def;
    for (const qv::ReportDef* d : defs)
        if (const qv::ReportDef& def = *d; !def.templateName.isEmpty())
            qv::layout::saveTemplate(qv::defaultReportTemplate(def),
                                     folder.filePath(def.templateName + ".rtm"));
    return 0;
}
