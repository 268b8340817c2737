#pragma once

// What the screenshot programs share (not tests: they draw windows for a look
// on a real display).

#include "core/dialogs.h"

#include <QSqlField>
#include <QSqlRecord>

#include <QTest>
#include <QWidget>
#include <iostream>

namespace qv::test {

// Message boxes written to the console instead of shown; questions get Yes.
class PrintedDialogs : public Dialogs {
public:
    void ShowWarning(const QString& text) override { std::cerr << "warning: " << text.toStdString() << "\n"; }
    void ShowError(const QString& text) override { std::cerr << "error: " << text.toStdString() << "\n"; }
    void ShowInfo(const QString& text) override { std::cerr << "info: " << text.toStdString() << "\n"; }
    bool AskYesNo(const QString& text, const QString&) override {
        std::cerr << "question: " << text.toStdString() << " -> 是\n";
        return true;
    }
};

// A picked row as the pick dialogs return it: one text column.
inline QSqlRecord codeRow(const QString& column, const QString& value) {
    QSqlRecord record;
    record.append(QSqlField(column, QMetaType(QMetaType::QString)));
    record.setValue(0, value);
    return record;
}

// Shows the window, lets it settle and writes its picture to path.
inline void saveScreenshot(QWidget& window, const QString& path) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        std::cerr << "window not shown\n";
    QTest::qWait(300);
    if (!window.grab().save(path))
        std::cerr << "cannot write " << path.toStdString() << "\n";
    else
        std::cout << path.toStdString() << "\n";
}

} // namespace qv::test
