#pragma once

#include "core/lookups.h"
#include "picks/pickdefs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace qv {

// How the rows of a master-data window are laid out.
enum class MasterFamily {
    ListUnderTree, // goods, customers, suppliers: a tree of categories or areas, the rows under its node
    Tree,          // goods categories, areas: the rows form the tree themselves
    CodeTable,     // units, warehouses, ...; the operators: a grid of all rows
};

// Where the code of a new row comes from.
enum class CodeRule {
    Generated,         // MakeCode4, the operator cannot change it
    GeneratedEditable, // MakeCode4, the operator may type over it
    Typed,             // the operator types it
};

enum class FieldKind {
    Text,
    Number, // a double, never rounded
    Money,  // rounded to the cent
    Pick,   // filled by a pick routine; shows a looked-up name or the value itself
    Flag,   // a yes/no column (the operators' rights)
};

// One edit box of a window.
struct MasterField {
    QString column; // the column the box edits; for Pick, the column the pick writes
    QString label;
    FieldKind kind = FieldKind::Text;
    PickKind pick = PickKind::Unit; // Pick only
    QString shown;                  // Pick: a name column shown instead of the code; empty: the column
    bool typed = false;             // Pick: the box may also be typed into (the unit's name)
    int page = 0;                   // index into MasterDef::pageTitles
    QStringList choices = {};       // Text: the values it may hold besides none
};

// A name that a window shows beside a code: column `name` = lookup of `codeColumn`.
struct NameColumn {
    QString name;
    LookupTable table;
    QString codeColumn;
};

// A RecordExists test with the warning shown when it finds a row. The value
// tested is the trimmed content of valueColumn (empty: the code column).
struct ExistenceTest {
    QString table;
    QString column;
    QString message;
    QString valueColumn;
    QString extraCondition = QStringLiteral("  "); // a constant of the program
};

// The tree of a window: beside the list (goods, partners) or of the rows
// themselves (categories, areas), with its closure table.
struct TreeSource {
    QString table;
    QString keyColumn;
    QString nameColumn;
    QString parentColumn;
    QString closureTable;
    QList<PickColumn> columns;
};

// 打印 of a list: the template Report/<templateName>.rtm, its title and columns.
struct ListPrint {
    QString templateName;
    QString title;
    QList<PickColumn> columns;
};

enum class SearchKind { None, Goods, Cust, Supplier };

// A button of the tool bar that opens another window about the current row.
struct RowCommand {
    QString caption; // "专用价格"
    QString hint;
    QString windowKey; // "TFrmCustPrice"
    QString noRowText; // shown when no row is current
};

// Everything by which one master-data window differs from the others.
struct MasterDef {
    QString key;     // the main window's key: "TFrmGoods"
    QString caption; // "货品档案维护"
    MasterFamily family = MasterFamily::CodeTable;

    QString table;
    QString codeColumn;
    QString nameColumn;
    QString rowKey; // the column that identifies a stored row (unit: its autonumber)
    QString order;  // ORDER BY of the row set
    CodeRule codeRule = CodeRule::Generated;
    QString codeLabel;    // the code box's caption, for messages
    QString parentColumn; // ListUnderTree: the tree node of a row; Tree: the parent link
    QString newParent;    // Tree: the parent of a new row ("0000" or empty)

    QList<MasterField> fields; // in the order of the boxes
    QStringList pageTitles;    // edit pages; empty: one page without a title
    QList<PickColumn> columns; // the list or grid
    QList<NameColumn> names;

    QList<ExistenceTest> duplicateTests; // on saving a new row
    QList<ExistenceTest> usageTests;     // on deleting
    // Rows of other tables that belong to a row and go with it, by (table,
    // code column): a customer's own prices. A code used again later starts
    // without them.
    QList<std::pair<QString, QString>> ownedRows;
    QList<LookupTable> changed; // names to re-read after a save or delete

    TreeSource tree;
    bool hasUnits = false; // goods: further units in GoodsUnit, saved with the row
    std::optional<ListPrint> print;
    SearchKind search = SearchKind::None;
    std::optional<RowCommand> rowCommand;

    // The operators window's own rules.
    QString protectedCode; // the built-in operator, neither edited nor deleted
    QString protectedEditText;
    QString protectedDeleteText;
    bool keepLastRow = false;     // the last row of the table is never deleted
    bool checkCodeLength = false; // IsValidCodeLength on new codes
    QString codeLengthText;

    bool hasTypedCode() const { return codeRule != CodeRule::Generated; }
    const MasterField* field(const QString& column) const;
    const NameColumn* nameColumnOf(const QString& name) const;
    // The columns a save writes: code, parent and the boxes' columns.
    QStringList storedColumns() const;
};

// Every master-data window of the program.
const QList<MasterDef>& masterDefs();
// The definition under the main window's key; throws std::invalid_argument.
const MasterDef& masterDef(const QString& key);

// A caption without its padding and colon: "规    格:" -> "规格".
QString plainLabel(const QString& label);

} // namespace qv
