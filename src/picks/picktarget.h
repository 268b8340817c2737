#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qv {

// Where a pick routine writes its choice: the row a window is inserting or
// editing. The bill editor implements it over a bill's header and its current
// line, the master windows over the record they edit, the search dialogs and
// report windows use ScratchRecord.
//
// A pick that ends with no choice (an empty list confirmed, an unknown goods
// code typed into a line) calls cancelPendingRow(): the row goes back to what
// it was before the edit, and a row being appended disappears, which is how a
// line typed with a wrong goods code is discarded.
class PickTarget {
public:
    virtual ~PickTarget() = default;
    // Column names are compared without regard to case (Goods_no, goods_no).
    virtual void setValue(const QString& column, const QVariant& value) = 0;
    virtual QVariant value(const QString& column) const = 0;
    virtual void cancelPendingRow() = 0;
};

// The lines of a bill, for "添加到单据" of the goods pick with prices, which
// fills the current line, keeps it and goes on with a new one.
class BillLineTarget : public PickTarget {
public:
    // Saves the current line and appends a new, empty line that becomes the
    // current one (the target of the next setValue).
    virtual void saveLineAndAppend() = 0;
};

// The scratch record of CKSYSTEM, kept in memory: search dialogs and report
// windows let a pick write a code into it, copy the code out and discard it.
// Nothing of it ever reaches the database.
class ScratchRecord : public PickTarget {
public:
    // The columns a pick may write: stock_no, Cust_No, YeWuYuan_No, ShouFu_No.
    static const QStringList& columns();

    // Starts a blank record.
    void start() { values_.clear(); }

    // Throws std::invalid_argument for a column the record does not have, so
    // a misspelt column fails at once instead of losing the choice.
    void setValue(const QString& column, const QVariant& value) override;
    QVariant value(const QString& column) const override;
    void cancelPendingRow() override { values_.clear(); }

    QString text(const QString& column) const { return value(column).toString(); }

private:
    static QString keyOf(const QString& column);
    QVariantMap values_;
};

} // namespace qv
