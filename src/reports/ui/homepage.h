#pragma once

#include "core/appcontext.h"
#include "core/datalink.h"
#include "reports/homefigures.h"

#include <QFrame>
#include <QHash>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QBarSet;
class QGridLayout;
class QChart;
class QLabel;
class QTableWidget;
class QTimer;

namespace qv {


// A figure tile: its caption, the figure in large type and a line under it.
// Clicking it runs its action.
class HomeTile : public QFrame {
public:
    HomeTile(const QString& caption, const QColor& accent, QWidget* parent = nullptr);
    void setFigure(const QString& figure, const QString& note);
    void setOnClick(std::function<void()> action) { onClick_ = std::move(action); }
    QString figureText() const;
    QString noteText() const;
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* figure_;
    QLabel* note_;
    std::function<void()> onClick_;
};

// What the home page may ask of the window that hosts it.
struct HomeHost {
    std::function<bool(const QString& windowKey)> mayOpen;
    std::function<QWidget*(const QString& windowKey)> open; // right check included
};

// "首页": the day's and the month's figures, receivables and payables, the
// stock alarm, the bills not posted yet, the sales of the last 30 days and
// the month's best sellers. The figures are read on a connection of their
// own in a worker thread, so the window never waits for them; a tile whose
// window the operator may not open is not shown.
class HomePage : public QWidget {
public:
    HomePage(DataLink link, HomeHost host, QWidget* parent = nullptr);
    ~HomePage() override;

    // Reads the figures again in the background; a request while a read runs
    // is served by one more read after it.
    void refresh();
    bool isRefreshing() const { return running_; }
    const HomeFigures& figures() const { return figures_; }

    // The tiles by key: "todaySales", "todayProfit", "monthSales",
    // "monthProfit", "receivables", "payables", "alarm", "unposted".
    HomeTile* tile(const QString& key) const { return tiles_.value(key); }
    QWidget* chartBox() const { return chartBox_; }
    QTableWidget* topGoodsTable() const { return topGoods_; }
    QLabel* statusLine() const { return status_; }
    // The unposted bills the operator may open, as the tile's menu lists them.
    QList<UnpostedBills> openableUnposted() const;
    // Opens the oldest unposted bill of the type in its bill window.
    QWidget* openUnposted(const QString& prefix);

private:
    void buildTiles(QGridLayout* grid);
    void show(const HomeFigures& figures);
    void showFailure(const QString& message);
    void applyRights();
    bool mayOpenAnyBillWindow() const;
    void chooseUnposted();
    void startRead();

    DataLink link_;
    HomeHost host_;
    QGridLayout* grid_ = nullptr;
    QHash<QString, HomeTile*> tiles_;
    QHash<QString, QString> tileWindows_;
    QLabel* status_ = nullptr;
    QWidget* chartBox_ = nullptr;
    QChart* chart_ = nullptr;
    QBarSet* bars_ = nullptr;
    QTableWidget* topGoods_ = nullptr;
    QWidget* topBox_ = nullptr;
    QTimer* minute_ = nullptr;
    HomeFigures figures_;
    bool hasFigures_ = false;

    std::thread worker_;
    std::atomic<bool> running_{false};
    bool again_ = false;
};


} // namespace qv
