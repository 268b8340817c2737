#pragma once

#include <QString>

namespace qv {

// The values the main window holds for the other windows. Windows receive
// them from the registry (core/ui/windowregistry.h) and never need the
// main window's class. The rights and print counts are read once, when the
// main window is first shown; rights changed meanwhile count from the next start.
struct MainValues {
    bool PostRight = false;   // Users.JIzhang: enables "记帐" in the bill windows
    bool UnpostRight = false; // Users.N81: enables "取消记帐" in the goods bill windows

    // Printed lines per page (DanWei row "0001"), 0 when the row is missing.
    int DeliveryPrintCount = 0;  // FHPrintCount: FH, XT
    int PurchasePrintCount = 0;  // CGPrintCount: CG, CT
    int WarehousePrintCount = 0; // CKPrintCount: LL, TL, RK, DB, PD, TJ

    // The database file the data-link file names (embedded engine). Empty for
    // a database server: there is no file to back up, restore or compact, and
    // those functions show noDatabaseFileText() instead.
    QString DatabaseFilePath;
    QString serverTarget; // host:port/database of a server, for that message

    bool hasDatabaseFile() const { return !DatabaseFilePath.isEmpty(); }
    QString noDatabaseFileText() const {
        return QStringLiteral("数据保存在数据库服务器 %1 上，没有可以操作的数据库文件。"
                              "请在服务器上用数据库自带的工具备份、恢复和维护。")
            .arg(serverTarget);
    }
};

} // namespace qv
