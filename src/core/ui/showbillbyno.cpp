/*
 * Keeps a process-wide table from two-letter bill number prefixes to query window keys, filled by
 * registerQueryWindow. It then opens the matching window through openWindow and tells that window
 * which bill to show.
 */
#include "core/ui/showbillbyno.h"

#include <QHash>
#include <QWidget>

namespace qv {

namespace {

QHash<QString, QString>& queryWindowKeys() {
    static QHash<QString, QString> keys; // bill number prefix -> window key
    return keys;
}

} // namespace

void registerQueryWindow(const QString& prefix, const QString& key, WindowFactory factory) {
    registerWindow(key, std::move(factory));
    queryWindowKeys().insert(prefix, key);
}

QString queryWindowKeyOf(const QString& billNo) {
    // The first two characters are trimmed and upper-cased before lookup, so " fh0012" looks up
    // "FH"; an unknown prefix gives an empty key.
    return queryWindowKeys().value(billNo.trimmed().left(2).toUpper());
}

QWidget* ShowBillByNo(const WindowHost& host, const QString& billNo) {
    const QString number = billNo.trimmed();
    const QString key = queryWindowKeyOf(number);
    if (key.isEmpty() || !isWindowRegistered(key)) {
        host.context.dialogs.ShowWarning(QStringLiteral("单据“%1”没有可以打开它的查询窗口！").arg(number));
        return nullptr;
    }
    QWidget* window = openWindow(key, host);
    if (!window)
        return nullptr;
    if (auto* query = dynamic_cast<BillByNumberWindow*>(window)) {
        // Windows implementing BillByNumberWindow are called directly; any other window must
        // expose showBill as a slot or invokable method taking a QString.
        query->showBill(number);
    } else if (!QMetaObject::invokeMethod(window, "showBill", Q_ARG(QString, number))) {
        // A window that cannot be told the bill would show another one.
        window->close();
        host.context.dialogs.ShowWarning(QStringLiteral("查询窗口“%1”不能按单据号打开单据！").arg(key));
        return nullptr;
    }
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace qv
