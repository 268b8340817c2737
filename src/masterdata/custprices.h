#pragma once

#include "core/datatable.h"
#include "core/dialogs.h"
#include "core/dmdata.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace qv {

class Picks;

// One goods item of a customer's own price list, with the goods' own prices
// beside it for comparison.
struct CustPriceLine {
    QString goodsNo;
    QString goodsName;
    QString unitSpec;
    QString unitName;
    QVariant retailPrice; // null: the goods have none
    QVariant wholesalePrice;
    QVariant memberPrice;
    double salePrice = 0;
    double avgPrice = 0;
    std::optional<double> price; // 专用价格; none while a new line waits for it
};

// "客户价格": the own prices of one customer (CustPrice), which a delivery
// line to that customer starts from. The list is edited in memory — goods
// added through the goods pick, lines deleted, prices typed — and 保存 writes
// it in one transaction.
class CustPriceController : public QObject {
    Q_OBJECT
public:
    // picks may be nullptr where nothing is picked (tests that add by code).
    CustPriceController(DmData& data, Dialogs& dialogs, Picks* picks);
    ~CustPriceController() override;

    // Every column of the grid, field names as in CustPriceLine; the window
    // shows those the operator's ColumnRights allow.
    static const QList<TableColumn>& columns();
    static QString priceField() { return QStringLiteral("Price"); }
    // A line's value of a column, as a number or text; null where none.
    static QVariant cell(const CustPriceLine& line, const QString& field);

    QString custNo() const { return custNo_; }
    QString custName() const;
    // Reads the customer's prices; unsaved changes are given up only after
    // "是否放弃未保存的修改？". False when the operator keeps them or the
    // customer does not exist (after a message).
    bool setCustomer(const QString& custNo);
    // The customer pick, then setCustomer.
    void pickCustomer();

    const QList<CustPriceLine>& lines() const { return lines_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // The goods pick: the chosen goods item joins the list.
    void pickGoods();
    // A goods item joins the list, without a price yet; -1 after a message
    // (no customer, unknown goods, already listed: that line becomes current).
    int addGoods(const QString& goodsNo);
    void removeLine(int row);
    // A typed 专用价格; false after a message, and the line keeps its price.
    bool setPrice(int row, const QString& text);

    bool isDirty() const { return dirty_; }
    // 保存: every line needs a price; written in one transaction, then read
    // back. False after a message.
    bool save();
    // The window may close: nothing unsaved, or given up after the question.
    bool canClose();

Q_SIGNALS:
    void customerChanged();
    void linesReset();
    void lineChanged(int row);
    void currentLineChanged(int row); // a line the operator should look at

private:
    class GoodsTarget;
    class CustTarget;
    void load();

    DmData& data_;
    Dialogs& dialogs_;
    Picks* picks_;
    QString custNo_;
    QList<CustPriceLine> lines_;
    // The prices as loaded: saving writes only what differs from them, so
    // that what another workstation saved meanwhile for other goods stays.
    QHash<QString, double> loaded_;
    bool dirty_ = false;
    std::unique_ptr<GoodsTarget> goodsTarget_;
    std::unique_ptr<CustTarget> custTarget_;
};

} // namespace qv
