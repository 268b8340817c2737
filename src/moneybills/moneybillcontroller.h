#pragma once

#include "core/appcontext.h"
#include "core/billlist.h"
#include "core/sqlcondition.h"
#include "moneybills/moneybilltype.h"
#include "picks/picktarget.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace qv {

class Picks;
class SearchFilters;

// The receipt and payment windows without their widgets: the list of bills
// (one day's, one search's or one bill's), the current bill, the editing
// state and every command with its checks and messages. The window binds
// controls to it and shows current() again on `changed`.
//
// Bills are read and written on the window's own connection; posting runs
// through the posting service on the main connection, ledger and bill mark
// in one transaction.
class MoneyBillController : public QObject, public PickTarget {
    Q_OBJECT
public:
    struct Enabling {
        bool close, add, edit, remove, save, post, print, search, design, navigator, fields;
    };

    MoneyBillController(AppContext& context, const MoneyBillType& type, QSqlDatabase db, bool postRight,
                        Picks& picks, SearchFilters& filters);

    const MoneyBillType& type() const { return type_; }

    // Lists.
    void loadDay(const QDate& day);
    // Changing the list date; while unsaved input exists asks first and
    // returns false (keeping the edit) when the operator says No.
    bool changeListDate(const QDate& day);
    void loadBill(const QString& billNo);
    QDate listDate() const { return listDate_; }
    int count() const { return nav_.count(); }
    int currentIndex() const { return nav_.index(); }
    void first();
    void prior();
    void next();
    void last();

    // The current bill as shown (the edit buffer while editing); empty
    // record when there is none.
    QSqlRecord current() const;
    QString text(const QString& column) const { return current().value(column).toString(); }
    QString partnerName() const;
    QString methodName() const;
    QString amountInWords() const;
    bool isEditing() const { return editing_; }
    bool isNew() const { return editing_ && isNew_; }
    bool isPosted() const;
    Enabling enabling() const;

    // Commands of the tool bar.
    void add();
    void edit();
    void remove();
    void save();
    void post();
    void search();

    // Field input while editing.
    void pickPartner();
    void pickMethod();
    // Refuses (with a message, keeping the old value) what is not an amount.
    bool setAmountText(const QString& text);
    void setVoucher(const QString& text);
    void setRemark(const QString& text);

    // PickTarget over the bill being edited.
    void setValue(const QString& column, const QVariant& value) override;
    QVariant value(const QString& column) const override;
    void cancelPendingRow() override;

Q_SIGNALS:
    void changed(); // another bill, another state or new input: current() again

private:
    bool refusedAsClosed(const QString& billNo);
    // The list read again; `keepBillNo` stays shown where listed, else the first bill.
    void reload(const QString& keepBillNo = {});
    void move(int index);
    void endEditing();
    void notify();
    bool hasBill() const { return nav_.hasBill(); }
    bool hasUnsavedInput() const;

    AppContext& context_;
    const MoneyBillType& type_;
    QSqlDatabase db_;
    bool postRight_;
    Picks& picks_;
    SearchFilters& filters_;

    enum class ListKind { Day, Search, Single } listKind_ = ListKind::Day;
    QDate listDate_;
    SqlCondition searchCondition_;
    QString singleBillNo_;

    // Mutable: reading a page of the list is not a change of the controller.
    mutable BillNavigator nav_{QStringLiteral("ShouFuKBill")};
    bool editing_ = false;
    bool isNew_ = false;
    QSqlRecord buffer_;      // what the operator edits
    QSqlRecord bufferStart_; // the buffer when editing began
};

} // namespace qv
