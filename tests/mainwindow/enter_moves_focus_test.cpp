/*
 * Checks the EnterMovesFocus filter installed on the whole application: Enter moves to the next
 * control in a form and to the next column in a grid, while a multi-line editor and a control
 * carrying kKeepEnter keep Enter for themselves. Enter still emits returnPressed and presses the
 * focused button. The fixture installs the filter in SetUp and removes it in TearDown so that it
 * never outlives a test. Each test shows its window and waits for it to become active before
 * pressing keys.
 */
#include "mainwindow/ui/entermovesfocus.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

class EnterMovesFocusTest : public ::testing::Test {
protected:
    void SetUp() override { qApp->installEventFilter(&filter); }
    void TearDown() override { qApp->removeEventFilter(&filter); }

    // Waits until the window is active, because key clicks and focus only reach widgets in the
    // active window.
    void showActive(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void pressEnter(QWidget* target) {
        // Processing events after the key click lets anything queued by the press run before the
        // test checks focus.
        QTest::keyClick(target, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    EnterMovesFocus filter;
};

TEST_F(EnterMovesFocusTest, EnterInATextFormMovesToTheNextControl) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    auto* notes = new QPlainTextEdit;
    auto* third = new QLineEdit;
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                       static_cast<QWidget*>(notes), static_cast<QWidget*>(third)})
        layout->addWidget(w);
    showActive(form);
    first->setFocus();
    pressEnter(first);
    EXPECT_TRUE(second->hasFocus());
    pressEnter(second);
    EXPECT_TRUE(notes->hasFocus());
    // A multi-line box keeps Enter for its new lines.
    QTest::keyClicks(notes, "a");
    pressEnter(notes);
    EXPECT_TRUE(notes->hasFocus());
    EXPECT_EQ(notes->toPlainText(), "a\n");
    // So does a control that asks to.
    third->setProperty(EnterMovesFocus::kKeepEnter, true);
    third->setFocus();
    pressEnter(third);
    EXPECT_TRUE(third->hasFocus());
}

TEST_F(EnterMovesFocusTest, EnterInAGridMovesToTheNextColumn) {
    QTableWidget grid(2, 3);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            grid.setItem(row, column, new QTableWidgetItem);
    showActive(grid);
    grid.setFocus();
    grid.setCurrentCell(0, 0);
    pressEnter(&grid);
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_EQ(grid.currentRow(), 0);

    // Out of an open cell editor: the value is kept and the next column is current.
    grid.editItem(grid.item(0, 1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    QTest::keyClicks(editor, "42");
    pressEnter(editor);
    // A second pass of events lets the closed editor's value reach the item before its text is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.item(0, 1)->text(), "42");
    EXPECT_EQ(grid.currentColumn(), 2);
}

TEST_F(EnterMovesFocusTest, DefaultButtonStillFires) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new QLineEdit;
    auto* next = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(next);
    int returns = 0;
    // returnPressed must still fire once even though the filter also moves focus on to the next
    // box.
    QObject::connect(box, &QLineEdit::returnPressed, [&] { ++returns; });
    showActive(form);
    box->setFocus();
    pressEnter(box);
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(EnterMovesFocusTest, EnterPressesTheFocusedButtonNotTheDialogsDefault) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new QPushButton("确定");
    auto* cancel = new QPushButton("取消");
    // Cancel is set not to be auto-default, so a click counted on it comes from Enter on the
    // focused button and not from the dialog's default.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    int oks = 0, cancels = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    showActive(dialog);
    cancel->setFocus();
    pressEnter(cancel);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(oks, 0);

    QWidget plain; // outside a dialog Qt presses no button on Enter
    auto* button = new QPushButton("查询", &plain);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    showActive(plain);
    button->setFocus();
    pressEnter(button);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace qv::test
