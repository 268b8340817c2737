/*
 * Adds label printing and in-store barcode generation to the goods window's tool bar. Both
 * commands act on the goods codes gathered by chosenGoods from the list selection. Printing opens
 * the label dialog on those codes. Generation assigns barcodes in the database, then reloads the
 * current node so the new numbers show. Both buttons are enabled only while the controller is not
 * editing and its list is open.
 */
#include "masterdata/ui/goodslabelbuttons.h"

#include "core/ean13.h"
#include "core/ui/windowframe.h"
#include "masterdata/ui/masterwindow.h"
#include "printing/ui/labeldialog.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolBar>

namespace qv {

namespace {

// The codes of the rows chosen in the list, in list order; the current row
// when none is chosen.
QStringList chosenGoods(MasterWindow& window) {
    MasterDataController& controller = window.controller();
    QList<int> rows;
    // Selected rows arrive in selection order; sorting puts them in list order, so rows 5 then 2
    // become 2, 5.
    for (const QModelIndex& index : window.list()->selectionModel()->selectedRows())
        rows << index.row();
    // A row being added is not in the list yet, so it is never taken as the current row.
    if (rows.isEmpty() && controller.currentRow() >= 0 && !controller.isNewRow())
        rows << controller.currentRow();
    std::sort(rows.begin(), rows.end());
    QStringList codes;
    // Rows past the controller's row count are skipped rather than read.
    for (int row : rows)
        if (row < controller.rowCount())
            codes << controller.cellText(row, QStringLiteral("Goods_no"));
    return codes;
}

void printLabels(MasterWindow& window, AppContext& context) {
    const QStringList codes = chosenGoods(window);
    if (codes.isEmpty()) {
        context.dialogs.ShowWarning(QStringLiteral("请先在列表中选择要打印标签的货品！"));
        return;
    }
    const QSqlDatabase db = window.controller().database();
    layout::LabelDialog dialog(context, db, layout::goodsLabelRequests(db, codes), &window);
    dialog.exec();
}

QString assignedText(const QList<AssignedBarcode>& assigned) {
    // At most ten assignments are listed; with 12, the text has ten lines and a closing ellipsis
    // line.
    constexpr int kShown = 10;
    QStringList lines;
    for (const AssignedBarcode& a : assigned.mid(0, kShown))
        lines << QStringLiteral("%1%2：%3")
                     .arg(a.goodsNo,
                          a.unitName.isEmpty() ? QString() : QStringLiteral("（%1）").arg(a.unitName),
                          a.barcode);
    if (assigned.size() > kShown)
        lines << QStringLiteral("……");
    return lines.join(u'\n');
}

void generateBarcodes(MasterWindow& window, AppContext& context) {
    MasterDataController& controller = window.controller();
    // Refused while a goods row is being added or edited; the operator must save or cancel first.
    if (controller.isEditing()) {
        context.dialogs.ShowWarning(QStringLiteral("请先保存或取消正在编辑的货品，再生成条码！"));
        return;
    }
    const QStringList codes = chosenGoods(window);
    if (codes.isEmpty()) {
        context.dialogs.ShowWarning(QStringLiteral("请先在列表中选择要生成条码的货品！"));
        return;
    }
    if (!context.dialogs.AskYesNo(
            QStringLiteral("为选中的 %1 个货品中还没有条码的货品和单位生成店内条码（%2开头的EAN-13）吗？")
                .arg(codes.size())
                .arg(kInStorePrefix)))
        return;
    const QList<AssignedBarcode> assigned = assignInStoreBarcodes(controller.database(), codes);
    if (assigned.isEmpty()) {
        context.dialogs.ShowInfo(QStringLiteral("选中的货品和单位都已有条码，没有改变。"));
        return;
    }
    // The goods lookup table is marked changed, since its rows now carry new barcodes.
    context.data.lookups().markChanged(LookupTable::Goods);
    // The list and the boxes show the new barcodes; the same row stays current.
    const QString current = controller.currentRow() >= 0
                                ? controller.cellText(controller.currentRow(), QStringLiteral("Goods_no"))
                                : QString();
    // Reselecting the node reloads its rows, and the former current row is found again by its
    // code. A search result or an empty node is not reloaded.
    if (!controller.isSearchResult() && !controller.currentNode().isEmpty()) {
        controller.selectNode(controller.currentNode());
        if (const int row = controller.indexOfCode(current); row >= 0)
            controller.setCurrentRow(row);
    }
    context.dialogs.ShowInfo(
        QStringLiteral("已生成 %1 个条码：\n%2").arg(assigned.size()).arg(assignedText(assigned)));
}

} // namespace

void addGoodsLabelButtons(MasterWindow& window, AppContext& context) {
    // Extended selection lets the operator choose several rows with Shift and Ctrl for both
    // commands.
    window.list()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QToolBar* bar = window.findChild<QToolBar*>();
    addGap(bar);
    QAction* print = addToolButton(bar, QStringLiteral("打印标签"),
                                   QStringLiteral("为选中的货品打印条码标签"), QStringLiteral("printLabels"));
    QAction* generate = addToolButton(bar, QStringLiteral("生成条码"),
                                      QStringLiteral("为选中的货品和单位中没有条码的生成店内条码"),
                                      QStringLiteral("generateBarcodes"));
    QObject::connect(print, &QAction::triggered, &window,
                     [&window, &context] { printLabels(window, context); });
    // An Error thrown while assigning barcodes is shown as an error message instead of escaping
    // the slot.
    QObject::connect(generate, &QAction::triggered, &window, [&window, &context] {
        try {
            generateBarcodes(window, context);
        } catch (const Error& failure) {
            context.dialogs.ShowError(failure.message());
        }
    });
    // Runs on each state change and list reset, and once now, so the buttons start in the right
    // state.
    auto refresh = [&window, print, generate] {
        const bool idle = !window.controller().isEditing() && window.controller().isListOpen();
        print->setEnabled(idle);
        generate->setEnabled(idle);
    };
    QObject::connect(&window.controller(), &MasterDataController::stateChanged, &window, refresh);
    QObject::connect(&window.controller(), &MasterDataController::rowsReset, &window, refresh);
    refresh();
}

} // namespace qv
