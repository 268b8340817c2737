#pragma once

#include "import/importkinds.h"
#include "import/sheetfile.h"
#include "import/treeindex.h"

#include <QSqlDatabase>
#include <QVariantList>

namespace qv::import {

enum class RowAction { Add, Update, Skip, Error };

struct RowProblem {
    QString column; // the caption of the column at fault
    QString reason;
};

// One data row of the file as the preview shows it and the import writes it.
struct PreviewRow {
    int rowNumber = 0;
    RowAction action = RowAction::Add;
    QStringList values;         // per field of the kind, trimmed; a generated code filled in
    QList<RowProblem> problems; // any problem makes the action Error
    QVariantList out;           // per field: the value to write; null keeps a stored value
};

struct ImportOptions {
    bool updateExisting = false; // codes that exist already: update them, or skip them
};

// What a file would do: every row with its action or problems, the nodes it
// creates, the counts. Nothing of it is written yet.
struct ImportPlan {
    ImportKind kind = ImportKind::Goods;
    QList<int> fileColumn;      // per field: its column in the file, -1 when the file lacks it
    QStringList unknownColumns; // captions of the file that match nothing, ignored
    QList<PreviewRow> rows;
    QList<NewNode> newNodes; // categories or areas to create, parents first
    int added = 0;
    int updated = 0;
    int skipped = 0;
    int errorRows = 0;

    bool hasField(int field) const { return fileColumn.value(field, -1) >= 0; }
    bool canImport() const { return errorRows == 0 && added + updated > 0; }
};

// Matches the captions, loads what the checks need once (codes, names, the
// tree) and checks every row. Throws ImportError when a required column is
// missing, ImportCancelled. Reads only.
ImportPlan checkSheet(const QSqlDatabase& db, ImportKind kind, const Sheet& sheet,
                      const ImportOptions& options, const Progress& progress = {});

QString actionText(RowAction action);

} // namespace qv::import
