#pragma once

#include "core/appcontext.h"
#include "core/billlist.h"
#include "core/lookups.h"
#include "core/money.h"
#include "goodsbills/billtype.h"
#include "goodsbills/lineprices.h"
#include "goodsbills/orders.h"
#include "picks/pickdefs.h"
#include "picks/picktarget.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <functional>
#include <optional>

namespace qv {

class Picks;

// Which controls of a bill window are enabled.
struct BillControlStates {
    bool close = false, add = false, edit = false, remove = false, save = false;
    bool post = false, unpost = false, print = false, search = false, printFormat = false;
    bool navigator = false;
    bool headerFields = false; // warehouse, partner, salesman, remark, own fields, barcode, 删除一行
    bool gridEditable = false;
    bool listDate = false;
};

// The bill total of the lines shown: SumAmt (rounded) and SumQty (not), the
// quantities as the lines show them, each in the unit it was entered in.
struct BillTotals {
    double amount = 0;
    double qty = 0;
};

// State and rules of a goods bill window, for every bill type: the list of
// bills and the navigator, the header of the bill shown and its lines, the
// editing states, and 新增 编辑 删除 保存 记帐 取消记帐 查找 with their
// checks and questions. A window only binds controls to it.
//
// Bills live in CRBillM and CRBillD and are read and written on the window's
// own connection (ownDb); picks, line fillers, the goods checks and posting
// work on the main connection.
//
// While a bill is edited its lines are written as each line is finished (the
// grid leaves it, a barcode or a pick adds it), the header of a new bill when
// its first line is started, the header's fields at 保存.
//
// The class is defined in two files: goodsbillcontroller.cpp holds the list,
// the header and the commands; goodsbilllines.cpp holds every member marked
// "(lines)" below.
class GoodsBillController : public QObject {
    Q_OBJECT
public:
    enum class Mode { Editor, Query };
    struct Rights {
        bool post = false;
        bool unpost = false;
    };

    // picks may be nullptr in query mode.
    GoodsBillController(const BillType& type, AppContext& context, Dialogs& dialogs, QSqlDatabase ownDb,
                        Picks* picks, Rights rights, Mode mode = Mode::Editor);
    ~GoodsBillController() override;

    const BillType& type() const { return type_; }
    Mode mode() const { return mode_; }
    QSqlDatabase database() const { return db_; }

    // --- the list and the navigator ---
    // Lists today's bills and shows the first.
    void open();
    QDate listDate() const { return listDate_; }
    // Lists the bills of the day. While editing, unsaved input is only
    // discarded after "是否放弃未保存的修改？"; false when the operator keeps
    // editing (the date stays).
    bool setListDate(const QDate& date);
    void search();
    // Lists exactly this bill (query windows); an unknown number lists nothing.
    void showBill(const QString& billNo);
    int billCount() const { return nav_.count(); }
    int billIndex() const { return nav_.index(); }
    void moveTo(int index);
    void moveFirst() { moveTo(0); }
    void movePrior() { moveTo(nav_.index() - 1); }
    void moveNext() { moveTo(nav_.index() + 1); }
    void moveLast() { moveTo(nav_.count() - 1); }

    // --- the header ---
    // A bill is shown: one of the list, or a new one being entered.
    bool hasBill() const { return nav_.index() >= 0 || editing_; }
    const QSqlRecord& header() const { return header_; }
    QString billNo() const { return header_.value("BillNo").toString(); }
    bool isPosted() const;
    QString stockName() const;
    QString partnerName() const;
    QString salesmanName() const;
    // XSFHLX of the sales delivery: "现款销售" or "非现款销售".
    QString saleKindText() const;
    void setRemark(const QString& text);
    void setAddress(const QString& text);
    void setCashSale(bool cashSale);
    // An order's 交货日期; invalid: none.
    QDate dueDate() const { return header_.value("DueDate").toDate(); }
    // (orders) The header's new date; the lines due on the old one follow it
    // (new lines without a header date were due today), a line given a date
    // of its own keeps it.
    void setDueDate(const QDate& date);
    void pickWarehouse();
    void pickPartner();
    void pickSalesman();

    // --- the lines (lines) ---
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const QSqlRecord& line(int row) const { return lines_.at(row); }
    LineFigures figures(int row) const;
    // An order line's quantity not executed yet: Qty - ExecQty.
    double openQty(int row) const;
    GoodsColumns goodsOf(int row) const;
    // The line's unit: UnitFactor (1 when none) and the unit's name (the
    // goods' base unit when LineUnit is empty).
    double unitFactor(int row) const;
    QString unitName(int row) const;
    // The units the line's goods can be entered in: the base unit first.
    QStringList unitChoices(int row) const;
    int currentLine() const { return currentLine_; }
    // The grid moved to another line: the line being edited is finished first.
    void setCurrentLine(int row);
    bool isLineEditing(int row) const { return editLine_ && *editLine_ == row; }
    // A cell typed into the grid. Goods codes are checked, numbers parsed;
    // false (after a message) when the input is refused.
    bool setLineText(int row, const QString& field, const QString& text);
    // The cursor left the goods column: refill the line's figures.
    void leaveGoodsColumn();
    // A double click on the grid (row -1: below the lines).
    void doubleClickLine(int row, bool onGoodsColumn);
    // Appends an empty line and makes it current; -1 when not editing.
    int appendLine();
    // Writes the line being edited; false when it was discarded.
    bool finishLine();
    // The line being edited goes back to what it was (a new one disappears).
    void cancelLine();
    // 删除一行: the current line, without a question.
    void deleteLine();
    // The barcode entry lost the focus with this text; true when the text was
    // used (the window empties the box), false when it stays. The code is a
    // goods item's or a unit's barcode or a goods code, optionally preceded
    // by a count and "*" ("12*6901234567892"). A code nothing holds adds
    // nothing and is reported by scanRefused, not by a message box, so that
    // scanning goes on.
    bool scanBarcode(const QString& text);
    BillTotals totals() const;
    // For a bill that takes stock out: the quantity the current line's goods
    // has in the bill's warehouse, as a note for the operator; empty otherwise.
    QString stockNote() const;
    // The price last charged to (paid to) the bill's partner for the goods
    // of the line entered last, with its date and bill, while the current
    // line holds those goods; empty otherwise and for the types without
    // partner prices.
    QString pastPriceNote() const;
    bool hasPastPrice() const { return !pastPrices_.isEmpty(); }
    // Up to five prices of the current line's goods on the partner's posted
    // bills, newest first.
    QList<PastPrice> priceHistory();
    // The current line takes a past price (and its discount where the grid
    // has one); false when no line is being edited.
    bool takePastPrice(const PastPrice& past);
    QString qtyTotalText() const;
    QString amountTotalText() const;
    QString amountInWordsText() const;

    // --- the commands ---
    void addBill();
    void editBill();
    void deleteBill();
    void saveBill();
    void postBill();
    void unpostBill();
    // 打印 and 打印格式 need a bill; false after "没有单据可以打印！".
    bool checkPrintable();
    // The window may close: not editing, or unsaved input given up.
    bool canClose();

    // --- orders (goodsbillorders.cpp) ---
    // The order's state (未审核 未执行 部分执行 已完成 已关闭); empty for other bills.
    QString orderState() const;
    // "关闭订单" for the order shown, after a question.
    void closeOrder();
    // Receipts and deliveries execute orders of their partner.
    bool canReferenceOrders() const { return !type_.facts().executesOrder.isEmpty(); }
    // "引用订单": the open lines of the partner's orders not on the bill yet;
    // nullopt after a message (not editing, no partner, nothing open).
    std::optional<QList<orders::OpenLine>> openOrderLines();
    // The chosen lines come in with their open quantity and price; returns
    // how many lines were added.
    int addOrderLines(const QList<orders::OpenLine>& chosen);

    bool isEditing() const { return editing_; }
    bool isFirstLinePending() const { return firstLinePending_; }
    bool hasUnsavedInput() const;
    BillControlStates controlStates() const;

Q_SIGNALS:
    void billChanged();        // another bill (or none) is shown: header, lines, totals
    void headerChanged();      // header fields of the bill shown
    void linesReset();         // lines added, removed or reordered
    void lineChanged(int row); // values of one line
    void currentLineChanged(int row);
    void stateChanged();                   // editing started or ended: enabling
    void scanRefused(const QString& text); // a scan that added nothing, for the note area

private:
    class HeaderTarget;
    class LineTarget;
    friend class HeaderTarget;
    friend class LineTarget;

    QSqlDatabase mainDb() const;
    Lookups& lookups() const;
    // (lines)
    // Stores the header of a new bill; false after a refusal (the period was
    // closed meanwhile), which ends editing with nothing stored.
    [[nodiscard]] bool storeNewHeader();
    void beginLineEdit(int row);
    void writeLineValue(int row, const QString& column, const QVariant& value);
    bool fillLine(int row);
    // After the goods figures: a sales line's starting price for the
    // customer, and the partner's last price, looked up once per entry.
    void applyPartnerPrices(int row);
    void clearLineEdit();
    bool setLineUnit(int row, const QString& name);
    // A line in a unit with its own purchase or sale price takes that price.
    void applyUnitPrice(int row);
    // Where a scan of these goods in this unit goes: the line to count up
    // (-1: a new line).
    int scanTarget(const QString& goodsNo, const QString& unit) const;
    QDate defaultDueDate() const;

    void loadList(const SqlCondition& condition);
    void loadDay();
    void showCurrent();
    void refreshAfterChange(const QString& billNo);
    bool listedBillCheck(BillCommand command);
    std::optional<QSqlRecord> rereadHeader();
    void endEditing();
    bool checkHeaderForSave();
    // Runs a write of the bill; false after a refusal (the bill was posted or
    // deleted meanwhile), which ends editing and shows the bill as stored.
    bool guardedWrite(const std::function<void()>& write);
    bool showLineAtFault(const QString& goodsNo);
    bool runPosting(bool post);
    bool pickHeader(PickKind kind, const QString& column);

    const BillType& type_;
    AppContext& context_;
    Dialogs& dialogs_;
    QSqlDatabase db_;
    Picks* picks_;
    Rights rights_;
    Mode mode_;

    BillNavigator nav_{QStringLiteral("CRBillM")};
    QDate listDate_;

    QSqlRecord header_;
    QSqlRecord headerBeforePick_;
    bool headerStored_ = false;
    bool headerDirty_ = false;
    bool editing_ = false;
    bool firstLinePending_ = false;

    QList<QSqlRecord> lines_;
    int currentLine_ = -1;
    std::optional<int> editLine_;
    QSqlRecord lineSnapshot_;
    bool lineAppended_ = false;
    QString filledFor_;           // the goods code whose figures the edited line holds
    QList<PastPrice> pastPrices_; // of the line entered last
    QString pastPriceKey_;        // partner and goods they were looked up for

    std::unique_ptr<HeaderTarget> headerTarget_;
    std::unique_ptr<LineTarget> lineTarget_;
};

} // namespace qv
