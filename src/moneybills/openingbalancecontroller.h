#pragma once

#include "core/appcontext.h"
#include "posting/partnerledger.h"

#include <QList>
#include <QString>
#include <functional>

namespace qv {

// The opening balances of receivables (customers) or payables (suppliers):
// the partners in code order with their QichuAmt, one of them edited at a
// time, and "记帐", which books every non-zero balance of a partner without
// a ledger yet, all partners in one transaction.
class OpeningBalanceController {
public:
    struct Row {
        QString code;
        QString name;
        double amount = 0;
    };

    OpeningBalanceController(AppContext& context, PartnerLedger ledger);

    PartnerLedger ledger() const { return ledger_; }
    QString title() const;
    QStringList columnCaptions() const; // "客户编码", "客户名称", "期初余额"

    void reload();
    const QList<Row>& rows() const { return rows_; }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    bool isEditing() const { return editing_; }

    void edit();
    // Takes the typed balance; refuses what is not an amount, with a message.
    bool setAmountText(const QString& text);
    // Writes the edited balance and returns to browsing; false when nothing was written.
    bool save();
    void post();

    std::function<void()> refresh;

private:
    QString table() const;
    void notify();

    AppContext& context_;
    PartnerLedger ledger_;
    QList<Row> rows_;
    int current_ = -1;
    bool editing_ = false;
    double pendingAmount_ = 0;
};

} // namespace qv
