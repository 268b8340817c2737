#include "mainwindow/ui/entermovesfocus.h"

#include <QApplication>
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

    void showActive(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void pressEnter(QWidget* target) {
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
    QObject::connect(box, &QLineEdit::returnPressed, [&] { ++returns; });
    showActive(form);
    box->setFocus();
    pressEnter(box);
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(next->hasFocus());
}

} // namespace
} // namespace qv::test
