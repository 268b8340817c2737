#pragma once

#include "core/datatable.h"
#include "core/dialogs.h"
#include "core/dmdata.h"
#include "core/sql.h"
#include "masterdata/goodsunits.h"
#include "masterdata/masterdef.h"
#include "masterdata/treemaintenance.h"
#include "picks/codetree.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>

namespace qv {

class Picks;

// Which controls of a master-data window are enabled.
struct MasterControlStates {
    bool add = false, edit = false, remove = false, cancel = false, save = false;
    bool print = false, exportData = false, search = false, rebuild = false;
    bool editBoxes = false; // the boxes and their pick buttons
    bool codeBox = false;
    bool list = false; // list, grid and tree
};

// State and rules of every master-data window, driven by its definition:
// the row set (with its tree), browsing and editing, 新增 编辑 删除 取消 保存
// with the code rule, the duplicate and usage tests and the list-changed
// names, and for the windows that have them 查找, 树型结构维护 and the rows
// for 打印 and 导出数据. Works on the shared connection; nothing reaches the
// database before 保存.
class MasterDataController : public QObject {
    Q_OBJECT
public:
    // picks runs the pick buttons and 查找; may be nullptr where neither is used.
    MasterDataController(const MasterDef& def, DmData& data, Dialogs& dialogs, Picks* picks = nullptr);

    const MasterDef& def() const { return def_; }
    QSqlDatabase database() const { return data_.cntRemote(); }

    // Reads the tree and, except under a tree, the rows; the first becomes current.
    void open();

    // --- the tree ---
    // List under a tree: the categories or areas; tree windows: the rows.
    const CodeTree& tree() const { return tree_; }
    // The chosen node: under a tree, whose rows the list shows or a new row
    // joins; in tree windows, the current row's code.
    QString currentNode() const { return currentNode_; }
    // A click on a node. Under a tree it lists the rows of the node and of
    // every node below it; in a tree window it makes the node current.
    void selectNode(const QString& code);
    bool isListOpen() const { return listOpen_; }
    bool isSearchResult() const { return searchResult_; }
    // 查找: lists what the search dialog asks for, whatever the tree node; a
    // cancelled dialog leaves the list as it is.
    void search();
    // 树型结构维护 of the tree windows.
    void rebuildTree();

    // --- the rows ---
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QSqlRecord& row(int i) const { return rows_.at(i); }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    int indexOfCode(const QString& code) const;
    // A column of a listed row, or a name looked up for it.
    QVariant cellValue(int row, const QString& column) const;
    // The same as the list shows it.
    QString cellText(int row, const QString& column) const;

    // --- the row in the boxes: the one being edited, else the current one ---
    QVariant value(const QString& column) const;
    // What the box of a field shows: the looked-up name of a pick field, a
    // number without trailing zeros, or the text typed.
    QString displayText(const QString& column) const;
    // A box was typed into; ignored while browsing. Numbers are checked at 保存.
    void setValue(const QString& column, const QVariant& value);
    // The button of a pick field; true when it wrote a code.
    bool pick(const QString& column);

    // --- the further units of the row (definitions with hasUnits) ---
    // While editing, as typed; otherwise the current row's stored units.
    QList<TypedUnit> unitRows() const;
    // The grid was typed into; ignored while browsing. Checked at 保存.
    void setUnitRows(const QList<TypedUnit>& rows);

    // --- the commands ---
    void add();
    void edit();
    bool remove();
    void cancel();
    bool save();

    bool isEditing() const { return editing_; }
    bool isNewRow() const { return newRow_; }
    MasterControlStates controlStates() const;

    // The listed rows in the given columns (default: the list's columns).
    DataTable table(const QList<PickColumn>& columns) const;
    DataTable table() const { return table(def_.columns); }
    // The columns with the formats of their fields, no rows.
    static DataTable shapeOf(const MasterDef& def, const QList<PickColumn>& columns);

Q_SIGNALS:
    void treeReset();      // the tree was read again
    void rowsReset();      // other rows are listed
    void currentChanged(); // another row is current, or its values changed
    void stateChanged();   // editing started or ended
    void valuesChanged();  // a pick wrote into the row being edited

private:
    class RowTarget;

    Lookups& lookups() const { return data_.lookups(); }
    TreeTables treeTables() const;
    QString currentCode() const;
    void loadRows(const QString& sql, const SqlParams& params = {});
    void loadAllRows();
    void loadTree();
    void reopenAfterSave(const QString& code);
    QSqlRecord readRow(const QString& code) const;
    bool checkNewCode(const QString& code);
    bool checkFields(SqlParams& values);
    // The units typed: parsed and checked; false after a message.
    bool checkUnits(const QString& code, QList<GoodsUnit>& units);
    void writeRow(const SqlParams& values);
    void markChanged();
    void startEditing(bool newRow);
    void endEditing();

    const MasterDef& def_;
    DmData& data_;
    Dialogs& dialogs_;
    Picks* picks_;

    CodeTree tree_;
    QString currentNode_;
    bool listOpen_ = false;
    bool searchResult_ = false;

    QList<QSqlRecord> rows_;
    int current_ = -1;

    bool editing_ = false;
    bool newRow_ = false;
    QHash<QString, QVariant> values_; // by lower-case column, while editing
    QList<TypedUnit> unitRows_;       // while editing
    QList<GoodsUnit> storedUnits_;    // of the row being edited, as read at 编辑
};

} // namespace qv
