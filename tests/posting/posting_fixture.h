#pragma once

#include "support/test_database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::test {

// A bill line as the windows store it.
struct TestLine {
    QString goodsNo;
    double qty = 0;
    double price = 0;
    double avgPrice = 0;
    double discount = 1;
    double counted = 0; // ShiJiQty
    double booked = 0;  // ZhangMianQty
};

struct GoodsState {
    double stockSum = 0;
    double avgPrice = 0;
};

struct StockBalance {
    double opening = 0;
    double closing = 0;
    QVariant price;
    QDate postDate;
};

struct StockMovement {
    QString billNo;
    double inQty = 0;
    double outQty = 0;
    QVariant price;
    QDate postDate;
};

struct PartnerRow {
    QString billNo;
    QString postDate;
    double opening = 0; // 期初余额
    double debit = 0;
    double credit = 0;
    double closing = 0; // 期末余额
};

// Master data, bills and ledger readers for the posting tests. The clock is
// fixed at 2026-03-15 (posting day); bills are numbered on other days so that
// "today" and "the bill's date" can be told apart.
class PostingTest : public EngineTest {
protected:
    static inline const QDate kToday{2026, 3, 15};

    void SetUp() override;
    void TearDown() override;

    void addGoods(const QString& goodsNo, double stockSum = 0, double avgPrice = 0);
    void addStock(const QString& stockNo);
    void addCustomer(const QString& custNo, double openingAmount = 0);
    void addSupplier(const QString& custNo, double openingAmount = 0);
    // A balance row as an earlier posting left it.
    void addBalance(const QString& goodsNo, const QString& stockNo, double qty,
                    QDate postDate = {2026, 1, 2});
    void addMovement(const QString& goodsNo, const QString& stockNo, const QString& billNo, double inQty,
                     double outQty);

    void addGoodsBill(const QString& billNo, const QString& stockNo, const QString& custNo,
                      const QList<TestLine>& lines, bool cashSale = false);
    void addMoneyBill(const QString& billNo, const QString& custNo, double amount);

    GoodsState goods(const QString& goodsNo);
    std::optional<StockBalance> balance(const QString& goodsNo, const QString& stockNo);
    QList<StockMovement> movements(const QString& goodsNo, const QString& stockNo);
    int ledgerRowsOfBill(const QString& billNo);
    QString postFlag(const QString& billNo, const QString& table = "CRBillM");

    static QString partnerTable(bool receivable) { return receivable ? "YingShouZKMXZ" : "YingFuZKMXZ"; }
    std::optional<PartnerRow> partnerBalance(bool receivable, const QString& custNo);
    QList<PartnerRow> partnerMovements(bool receivable, const QString& custNo);
};

} // namespace qv::test
