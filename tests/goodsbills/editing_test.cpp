/*
 * Tests of the goods-bill window controller as a user drives it. Each test opens one or more
 * windows through the fixture, queues dialog and pick answers, then calls commands such as
 * addBill, the pick methods, typing into cells, saveBill, postBill and deleteBill. It checks the
 * controller's state, control flags and shown texts, the recorded dialog texts, and the rows left
 * in CRBillM and CRBillD. One plain test checks that each bill type's facts, posting rule and
 * window table agree, and the rest run once per database engine through
 * QV_INSTANTIATE_FOR_ENGINES.
 */
#include "core/billtypes.h"
#include "core/sql.h"
#include "goodsbill_fixture.h"
#include "posting/goodsbillrules.h"

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

// Adds nothing to GoodsBillTest; it gives TEST_P and the per-engine instantiation at the end a
// name of their own, so all state and helpers come from the fixture.
class BillEditingTest : public GoodsBillTest {};

// What a bill type is lies in the shared facts, the posting rule and the
// window's own table: a type added or changed in one must agree with the rest.
TEST(BillTypeFactsTest, EveryGoodsBillTypeAgreesWithItsPostingRuleWindowAndForms) {
    // SCOPED_TRACE on the next line tags any failure inside the loop with the type's prefix, so
    // one broken type is named in the output.
    for (const BillType& type : billTypes()) {
        SCOPED_TRACE(type.prefix.toStdString());
        const BillTypeFacts& facts = type.facts();
        EXPECT_TRUE(facts.isGoodsBill());
        EXPECT_EQ(facts.headerTable, "CRBillM");
        const PartnerOperation ledger = type.posting().partner;
        if (facts.isOrder) {
            // An order names its partner but books nothing, neither money nor stock.
            EXPECT_EQ(ledger, PartnerOperation::None);
            EXPECT_EQ(type.posting().stock, StockOperation::None);
            EXPECT_NE(facts.partner, PartnerKind::None);
        } else {
            // Both sides are booleans, so each check fails both ways: when a payable booking lacks
            // a supplier partner, and when a supplier partner has a booking that is not payable;
            // the same holds for receivables and customers.
            EXPECT_EQ(ledger == PartnerOperation::PayableDebit || ledger == PartnerOperation::PayableCredit,
                      facts.partner == PartnerKind::Supplier);
            EXPECT_EQ(ledger == PartnerOperation::ReceivableDebit ||
                          ledger == PartnerOperation::ReceivableCredit,
                      facts.partner == PartnerKind::Customer);
        }
        // A type with a partner must carry a text for a missing partner, and a type without a
        // partner must leave that text empty.
        EXPECT_EQ(type.hasPartner(), !type.partnerMissingText.isEmpty());
        EXPECT_FALSE(facts.templateName.isEmpty());
        EXPECT_FALSE(facts.searchDesign.isEmpty());
        EXPECT_FALSE(facts.searchTitle.isEmpty());
    }
}

TEST_P(BillEditingTest, NewBillTakesTodaysNumberAndIsWrittenWithItsFirstLine) {
    Window bill = open("FH");
    // Nothing is being edited before addBill, so save starts off.
    EXPECT_FALSE(bill->controlStates().save);
    bill->addBill();
    EXPECT_TRUE(bill->isEditing());
    EXPECT_TRUE(bill->isFirstLinePending());
    EXPECT_EQ(bill->billNo(), "FH2026031500010001");
    EXPECT_EQ(bill->header().value("YYYYMMXX").toString(), "202603BB");
    EXPECT_EQ(bill->header().value("MakeBill").toString(), "张三");
    EXPECT_EQ(bill->header().value("MakeDate").toDate(), kToday);
    EXPECT_EQ(bill->qtyTotalText(), "0.00");
    EXPECT_EQ(bill->amountTotalText(), "0.00");
    EXPECT_EQ(headerCount("FH2026031500010001"), 0) << "the header waits for the first line";

    choose("Stock_no", "01");
    bill->pickWarehouse();
    EXPECT_EQ(bill->stockName(), "总仓");
    // doubleClickLine(-1, false) begins the first line, and that step writes the header, so the
    // count goes from 0 to 1 and PostFlag can be read back as the table default.
    bill->doubleClickLine(-1, false);
    EXPECT_FALSE(bill->isFirstLinePending());
    EXPECT_EQ(headerCount("FH2026031500010001"), 1);
    EXPECT_EQ(bill->header().value("PostFlag").toString(), "未记帐") << "the column's default";
    EXPECT_EQ(sqlScalar(db(), "SELECT Stock_no FROM CRBillM").toString(), "01");
}

TEST_P(BillEditingTest, TwoWindowsOfOneOperatorNeverShareANumber) {
    Window first = open("FH");
    Window second = open("FH");
    first->addBill();
    second->addBill();
    EXPECT_EQ(first->billNo(), second->billNo()) << "both show the next free number";
    // Both windows showed the same free number, but a number is only claimed when appendLine
    // writes the header, so the second write moves on to the next one.
    first->appendLine();
    second->appendLine();
    EXPECT_EQ(first->billNo(), "FH2026031500010001");
    EXPECT_EQ(second->billNo(), "FH2026031500010002");
}

TEST_P(BillEditingTest, ControlsFollowTheEditingStateAndTheRights) {
    struct Case {
        GoodsBillController::Rights rights;
        bool post, unpost;
    };
    // The two rights in each case map, in order, to the expected post and unpost states; all four
    // combinations are covered.
    for (const Case& c : {Case{{true, true}, true, true}, Case{{false, true}, false, true},
                          Case{{true, false}, true, false}, Case{{false, false}, false, false}}) {
        Window bill = open("FH", c.rights);
        BillControlStates s = bill->controlStates();
        EXPECT_EQ(s.post, c.post);
        EXPECT_EQ(s.unpost, c.unpost);
        EXPECT_TRUE(s.close && s.add && s.edit && s.remove && s.print && s.search && s.navigator);
        EXPECT_FALSE(s.save || s.headerFields || s.gridEditable);
        bill->addBill();
        s = bill->controlStates();
        // While editing, every command that would leave or change the bill is off, and only save,
        // the header fields, the grid and the list date stay on.
        EXPECT_FALSE(s.close || s.add || s.edit || s.remove || s.post || s.unpost || s.print || s.search ||
                     s.navigator);
        EXPECT_TRUE(s.save && s.headerFields && s.gridEditable && s.listDate);
    }
    // Without the right the command does nothing even when called.
    Window bill = open("CG", {false, false});
    // enterBill still works with both rights off, because only posting and unposting depend on
    // them.
    const QString number = enterBill(*bill, {"G01"});
    bill->postBill();
    bill->unpostBill();
    EXPECT_EQ(postFlag(number), "未记帐");
    // The refusal is silent: no dialog text at all, not even a message about rights.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Types without unposting never enable it.
    EXPECT_FALSE(open("CT")->controlStates().unpost);
    EXPECT_FALSE(open("PD")->controlStates().unpost);
}

TEST_P(BillEditingTest, AnEmptyListAnswersEveryCommand) {
    Window bill = open("XT");
    EXPECT_EQ(bill->billCount(), 0);
    EXPECT_EQ(bill->lineCount(), 0);
    bill->editBill();
    bill->deleteBill();
    bill->postBill();
    bill->unpostBill(); // XT has no unposting
    EXPECT_FALSE(bill->checkPrintable());
    // Five commands give four texts, because unpostBill on XT adds none, while checkPrintable
    // gives the print text and returns false.
    EXPECT_EQ(dialogs.texts(), QStringList({"没有单据可以修改！", "没有单据可以删除！", "没有单据可以记帐！",
                                            "没有单据可以打印！"}));
    Window receipt = open("CG");
    dialogs.clear();
    // CG has unposting, so on an empty list unpostBill answers with the same text as postBill.
    receipt->unpostBill();
    EXPECT_EQ(dialogs.texts(), QStringList{"没有单据可以记帐！"});
}

// Save checks per type: what each refuses with which text, and editing goes on.
TEST_P(BillEditingTest, SaveRefusesAMissingWarehouseOrPartnerWithTheTypesText) {
    struct Case {
        const char* prefix;
        const char* noPartner; // text when only the partner is missing; nullptr: no partner check
    };
    const Case cases[] = {{"CG", "供应商不能为空！"},
                          {"CT", "供应商不能为空！"},
                          {"FH", "客户不能为空！"},
                          {"XT", "客户不能为空！"},
                          {"LL", "领料人不能为空！"},
                          {"TL", "退料人不能为空！"},
                          {"RK", nullptr},
                          {"DB", "调入仓库不能为空！"}};
    // Each type gets a new bill with one line and no warehouse; the warehouse check always runs
    // first, and only after a warehouse is picked does the partner check run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        Window bill = open(c.prefix);
        bill->addBill();
        bill->appendLine();
        type(*bill, "Goods_no", "G04");
        dialogs.clear();
        bill->saveBill();
        EXPECT_EQ(dialogs.texts(), QStringList{"仓库不能为空！"});
        EXPECT_TRUE(bill->isEditing());

        choose("Stock_no", "01");
        bill->pickWarehouse();
        dialogs.clear();
        bill->saveBill();
        // A nullptr in the case table means the type has no partner check, so the second save
        // passes and editing ends.
        if (c.noPartner) {
            EXPECT_EQ(dialogs.texts(), QStringList{c.noPartner});
            EXPECT_TRUE(bill->isEditing());
        } else {
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(",").toStdString();
            EXPECT_FALSE(bill->isEditing());
        }
    }
}

TEST_P(BillEditingTest, TransferRefusesTheSourceAsDestination) {
    Window bill = open("DB");
    bill->addBill();
    choose("Stock_no", "01");
    bill->pickWarehouse();
    choose("Stock_no", "01");
    // For DB the partner is the destination warehouse, picked by Stock_no just like the source, so
    // choosing 01 again names the same warehouse.
    bill->pickPartner();
    EXPECT_EQ(bill->partnerName(), "总仓");
    bill->scanBarcode("G04");
    bill->saveBill();
    EXPECT_EQ(dialogs.texts(), QStringList{"调出仓库与调入仓库不能相同！"});
    EXPECT_TRUE(bill->isEditing());
}

TEST_P(BillEditingTest, PriceAdjustmentChecksOnlyItsLines) {
    Window bill = open("TJ");
    bill->addBill();
    bill->scanBarcode("G01"); // no warehouse check either
    bill->saveBill();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(",").toStdString();
    EXPECT_FALSE(bill->isEditing());
    // The saved bill is now in the window's list.
    EXPECT_EQ(bill->billCount(), 1);
}

TEST_P(BillEditingTest, SavingWithoutLinesAsksAndYesLeavesNoHeader) {
    Window bill = open("TJ");
    bill->addBill();
    // The answer is queued before saveBill asks, so the question is answered No.
    dialogs.answer(false);
    bill->saveBill();
    EXPECT_EQ(dialogs.texts(Kind::Question), QStringList{"单据从表不可以为空!,删除此单据吗？"});
    EXPECT_EQ(dialogs.messages().back().caption, kAppTitle);
    EXPECT_TRUE(bill->isEditing()) << "No goes on editing";

    // A header already written (a line was started and left empty) goes too.
    bill->appendLine();
    // Once appendLine has written the header row, answering Yes must delete that row, not just
    // drop the window's edit.
    const QString number = bill->billNo();
    EXPECT_EQ(headerCount(number), 1);
    dialogs.answer(true);
    bill->saveBill();
    EXPECT_FALSE(bill->isEditing());
    EXPECT_EQ(headerCount(number), 0);
    EXPECT_EQ(bill->billCount(), 0);
}

TEST_P(BillEditingTest, PostedBillsRefuseEditDeleteAndASecondPosting) {
    Window bill = open("XT");
    enterBill(*bill, {"G01"});
    // Answers Yes to the posting question, so the bill is posted before the refused commands
    // below.
    dialogs.answer(true);
    bill->postBill();
    dialogs.clear();
    bill->editBill();
    bill->deleteBill();
    bill->postBill();
    EXPECT_EQ(dialogs.texts(),
              QStringList({"该单据已记帐，不能修改！", "该单据已记帐，不得删除！", "此单据已经记帐!"}));
    EXPECT_FALSE(bill->isEditing());
}

TEST_P(BillEditingTest, DeletingABillTakesItsLinesAlong) {
    Window bill = open("LL");
    const QString number = enterBill(*bill, {"G01", "G03"});
    const QString second = enterBill(*bill, {"G05"});
    bill->moveFirst();
    ASSERT_EQ(bill->billNo(), number);
    // With No the header stays; the second call answers Yes, and its question text carries the
    // bill number.
    dialogs.answer(false);
    bill->deleteBill();
    EXPECT_EQ(headerCount(number), 1);
    dialogs.answer(true);
    bill->deleteBill();
    EXPECT_EQ(dialogs.texts(Kind::Question).last(), "是否删除单据号为" + number + "的单据");
    EXPECT_EQ(headerCount(number), 0);
    EXPECT_TRUE(storedLines(number).isEmpty());
    // After the deletion the window moves to the remaining bill, whose single line is untouched.
    EXPECT_EQ(bill->billNo(), second);
    EXPECT_EQ(storedLines(second).size(), 1);
}

TEST_P(BillEditingTest, TypedGoodsCodesAreCheckedAndPricesRefilledWhenLeavingTheColumn) {
    Window bill = open("FH");
    bill->addBill();
    bill->appendLine();
    // The unknown code is refused with one message, and the new line being typed is dropped, so
    // the bill has no lines.
    EXPECT_FALSE(bill->setLineText(0, "Goods_no", "NOPE"));
    EXPECT_EQ(dialogs.texts(), QStringList{"该货品编码不存在！"});
    EXPECT_EQ(bill->lineCount(), 0) << "the line being typed is discarded";

    bill->appendLine();
    type(*bill, "Goods_no", "G01");
    bill->leaveGoodsColumn();
    // Leaving the goods column fills in the goods row's figures: G01 has price 10 and cost 6 in
    // the fixture.
    EXPECT_DOUBLE_EQ(bill->line(0).value("Price").toDouble(), 10);
    EXPECT_DOUBLE_EQ(bill->line(0).value("AvgPrice").toDouble(), 6);
    EXPECT_DOUBLE_EQ(bill->line(0).value("ZheKou").toDouble(), 1) << "new lines take no discount";
    EXPECT_TRUE(bill->line(0).value("Qty").isNull()) << "the window sets no quantity";
    type(*bill, "Price", "7.5");
    // The quantity is still null, so the amount stays 0 even though a price was typed.
    EXPECT_EQ(bill->figures(0).amount, 0);
    bill->leaveGoodsColumn();
    EXPECT_DOUBLE_EQ(bill->line(0).value("Price").toDouble(), 10) << "the list price comes back";

    dialogs.clear();
    // Each input is refused with one text apiece, four in all; "1e999" is refused because it
    // overflows a double, not because its syntax is wrong.
    for (const char* bad : {"abc", "1.2.3", "nan", "1e999"}) {
        EXPECT_FALSE(bill->setLineText(0, "Qty", bad));
    }
    EXPECT_EQ(dialogs.texts().size(), 4);
    EXPECT_EQ(dialogs.texts().first(), "“数量”只能输入数字，“abc”不是数字！");
    EXPECT_TRUE(bill->line(0).value("Qty").isNull()) << "nothing is taken from a refused cell";
    type(*bill, "Qty", "１，２００。５"); // full-width input of a Chinese input method
    EXPECT_DOUBLE_EQ(bill->line(0).value("Qty").toDouble(), 1200.5);
    EXPECT_FALSE(bill->setLineText(0, "Goods_name", "x")) << "computed columns take no input";
    EXPECT_FALSE(bill->setLineText(0, "Amt", "1"));
}

TEST_P(BillEditingTest, AnUnknownCodeTypedOverAStoredLineTakesTheLineBack) {
    Window bill = open("FH");
    const QString number = enterBill(*bill, {"G01"});
    bill->editBill();
    // Scanning put a quantity of 1 on the stored line; the 4 typed here is undone when the unknown
    // code makes the line revert to its stored values, and the save then keeps 1.
    type(*bill, "Qty", "4");
    EXPECT_FALSE(bill->setLineText(0, "Goods_no", "NOPE"));
    EXPECT_EQ(bill->lineCount(), 1);
    EXPECT_EQ(bill->line(0).value("Goods_no").toString(), "G01");
    EXPECT_DOUBLE_EQ(bill->line(0).value("Qty").toDouble(), 1);
    bill->saveBill();
    EXPECT_DOUBLE_EQ(storedLines(number).at(0).qty.toDouble(), 1);
}

TEST_P(BillEditingTest, LinesShowInGoodsCodeOrder) {
    Window bill = open("CG");
    bill->addBill();
    choose("Stock_no", "01");
    bill->pickWarehouse();
    choose("Cust_No", "S01");
    bill->pickPartner();
    for (const char* code : {"G05", "G01", "G03"}) {
        bill->appendLine();
        type(*bill, "Goods_no", code);
        type(*bill, "Qty", "2");
    }
    // finishLine commits the last typed line before saving; after the save the lines are listed by
    // goods code, not in the order they were typed.
    bill->finishLine();
    bill->saveBill();
    QStringList order;
    for (int row = 0; row < bill->lineCount(); ++row)
        order << bill->line(row).value("Goods_no").toString();
    EXPECT_EQ(order, QStringList({"G01", "G03", "G05"}));
    // Every line got the goods' figures when it was written.
    EXPECT_DOUBLE_EQ(bill->line(1).value("Price").toDouble(), 2.5);
    EXPECT_EQ(bill->amountTotalText(), "41.00"); // 2*10 + 2*2.5 + 2*8
}

TEST_P(BillEditingTest, AmountsRoundHalvesToTheEvenCentAndTotalsShowSeparators) {
    Window bill = open("CG");
    bill->addBill();
    bill->appendLine();
    type(*bill, "Goods_no", "G02");
    type(*bill, "Qty", "1");
    type(*bill, "Price", "0.125");
    // With quantity 1, an amount of 0.125 rounds to the even cent 0.12, while 0.375 below rounds
    // up to 0.38.
    EXPECT_DOUBLE_EQ(bill->figures(0).amount, 0.12);
    type(*bill, "Price", "0.375");
    EXPECT_DOUBLE_EQ(bill->figures(0).amount, 0.38);
    type(*bill, "Qty", "3000");
    type(*bill, "Price", "411.5");
    // 3000 × 411.5 = 1,234,500; both totals show thousands separators and two decimals.
    EXPECT_EQ(bill->amountTotalText(), "1,234,500.00");
    EXPECT_EQ(bill->qtyTotalText(), "3,000.00");
    EXPECT_EQ(bill->amountInWordsText(), "壹佰贰拾叁万肆仟伍佰圆整");
}

TEST_P(BillEditingTest, DeleteOneLineRemovesItAtOnce) {
    Window bill = open("RK");
    const QString number = enterBill(*bill, {"G01", "G03", "G05"});
    bill->editBill();
    // Removes the middle line G03, both in the window and in CRBillD, without any question; G05
    // moves up to row 1.
    bill->setCurrentLine(1);
    bill->deleteLine();
    EXPECT_EQ(bill->lineCount(), 2);
    EXPECT_EQ(storedLines(number).size(), 2);
    EXPECT_EQ(bill->line(1).value("Goods_no").toString(), "G05");
    EXPECT_TRUE(dialogs.texts(Kind::Question).isEmpty());
    bill->deleteLine();
    bill->deleteLine();
    // The fourth call finds no line left and must neither fail nor ask.
    bill->deleteLine(); // nothing left: nothing happens
    EXPECT_EQ(bill->lineCount(), 0);
}

TEST_P(BillEditingTest, ChangingTheDateWhileEditingAsksBeforeDiscarding) {
    Window bill = open("FH");
    const QString kept = enterBill(*bill, {"G01"});
    bill->editBill();
    bill->setRemark("急件");
    dialogs.answer(false);
    // Changing the remark made the bill unsaved, so changing the date asks first; answering No
    // keeps editing and leaves the date as it was.
    EXPECT_FALSE(bill->setListDate(kToday.addDays(-1)));
    EXPECT_EQ(dialogs.texts(Kind::Question), QStringList{"是否放弃未保存的修改？"});
    EXPECT_TRUE(bill->isEditing());
    EXPECT_EQ(bill->listDate(), kToday);

    dialogs.answer(true);
    // Yes drops the edit and lists the other day, which has no bills; the remark never reached the
    // stored header, so it is still null.
    EXPECT_TRUE(bill->setListDate(kToday.addDays(-1)));
    EXPECT_FALSE(bill->isEditing());
    EXPECT_FALSE(bill->controlStates().gridEditable) << "no other bill's lines stay editable";
    EXPECT_EQ(bill->billCount(), 0);
    EXPECT_TRUE(sqlScalar(db(), "SELECT Remark FROM CRBillM WHERE BillNo = :b", {{"b", kept}}).isNull());

    // Nothing unsaved: no question.
    bill->setListDate(kToday);
    bill->editBill();
    dialogs.clear();
    EXPECT_TRUE(bill->setListDate(kToday));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(BillEditingTest, AnEmptyPickTakesBackOnlyWhatThatPickChanged) {
    Window bill = open("FH");
    bill->addBill();
    choose("Stock_no", "01");
    bill->pickWarehouse();
    bill->setRemark("备注");
    // An OK with no row clears the partner only; a Cancel on the salesman pick changes nothing;
    // the warehouse and remark set earlier stay.
    pickUi.okWithoutRow();
    bill->pickPartner();
    pickUi.cancel();
    bill->pickSalesman();
    EXPECT_EQ(bill->stockName(), "总仓");
    EXPECT_EQ(bill->header().value("Remark").toString(), "备注");
    EXPECT_TRUE(bill->partnerName().isEmpty());
    // Each pick opens with its own caption, recorded in call order.
    EXPECT_EQ(pickUi.captions, QStringList({"请选择仓库", "请选择客户", "请选择业务员"}));
}

TEST_P(BillEditingTest, SalesDeliveryKeepsAddressAndCashSale) {
    Window bill = open("FH");
    bill->addBill();
    EXPECT_EQ(bill->saleKindText(), "非现款销售");
    bill->setAddress("人民路8号");
    bill->setCashSale(true);
    EXPECT_EQ(bill->saleKindText(), "现款销售");
    choose("YeWuYuan_No", "Y01");
    bill->pickSalesman();
    EXPECT_EQ(bill->salesmanName(), "王五");
    // enterBill's own addBill comes while the window is already editing, so address, cash flag and
    // salesman set above go into the one header that is saved.
    const QString number = enterBill(*bill, {"G01"}); // continues the bill begun above
    Q_UNUSED(number);
    QSqlQuery q = runSql(db(), "SELECT SHAddress, XKFlag, YeWuYuan_No FROM CRBillM");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "人民路8号");
    EXPECT_TRUE(q.value(1).toBool());
    EXPECT_EQ(q.value(2).toString(), "Y01");
}

TEST_P(BillEditingTest, TheNavigatorMovesAmongTheDaysBillsAndAnotherDayListsItsOwn) {
    Window bill = open("LL");
    QStringList numbers;
    for (int i = 0; i < 3; ++i)
        numbers << enterBill(*bill, {"G01"});
    EXPECT_EQ(bill->billCount(), 3);
    EXPECT_EQ(bill->billNo(), numbers.last()) << "a saved bill stays shown";
    bill->moveFirst();
    EXPECT_EQ(bill->billNo(), numbers.first());
    bill->moveNext();
    EXPECT_EQ(bill->billNo(), numbers.at(1));
    bill->moveLast();
    // moveNext on the last bill stays there.
    bill->moveNext();
    EXPECT_EQ(bill->billNo(), numbers.last());
    bill->movePrior();
    EXPECT_EQ(bill->billNo(), numbers.at(1));
    // Another day lists its own bills, and the next day has none.
    bill->setListDate(kToday.addDays(1));
    EXPECT_EQ(bill->billCount(), 0);
    EXPECT_FALSE(bill->hasBill());
    // 新增 on another day lists today's bills again.
    bill->addBill();
    EXPECT_EQ(bill->listDate(), kToday);
}

TEST_P(BillEditingTest, LongListsAreReadInPagesFromEitherEnd) {
    // The recursive query inserts 150 headers for today; substr(CAST(10000 + i AS TEXT), 2, 4)
    // pads i, so i = 1 gives "10001" and then "0001", and numbers run from …0001 to …0150.
    runSql(db(),
           "INSERT INTO CRBillM (BillNo, YYYYMMXX, MakeDate, MakeBill)"
           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)"
           " SELECT 'DB202603150001' || substr(CAST(10000 + i AS TEXT), 2, 4), '202603BB', :d, '张三' FROM n",
           {{"d", kToday}});
    Window bill = open("DB");
    ASSERT_EQ(bill->billCount(), 150);
    // Index i holds number i + 1, padded to four digits: numberAt(0) ends in 0001, numberAt(149)
    // in 0150.
    const auto numberAt = [](int i) { return QString("DB202603150001%1").arg(i + 1, 4, 10, QChar('0')); };
    // The jumps go forward and back across neighbours such as 63/64 and 127/128, and end near the
    // start, so every stretch of the list is reached from either end.
    for (int i : {0, 63, 64, 100, 127, 128, 149, 86, 85, 1}) {
        bill->moveTo(i);
        EXPECT_EQ(bill->billNo(), numberAt(i)) << i;
    }
    bill->moveLast();
    EXPECT_EQ(bill->billNo(), numberAt(149));
    // Stepping back from the end through 89 bills checks each move in turn; ASSERT stops at the
    // first wrong number.
    for (int i = 148; i >= 60; --i) {
        bill->movePrior();
        ASSERT_EQ(bill->billNo(), numberAt(i));
    }
}

TEST_P(BillEditingTest, SearchListsWhatTheFilterSelects) {
    Window bill = open("CG");
    const QString first = enterBill(*bill, {"G01"});
    // Moving both the header and its lines to another date's number puts the first bill outside
    // today's list.
    runSql(db(), "UPDATE CRBillM SET BillNo = 'CG2026010100010001' WHERE BillNo = :b", {{"b", first}});
    runSql(db(), "UPDATE CRBillD SET BillNo = 'CG2026010100010001' WHERE BillNo = :b", {{"b", first}});
    enterBill(*bill, {"G03"});
    pickUi.onBillSearch = [](BillSearchForm&) { return false; }; // cancelled: all bills of the type
    bill->search();
    EXPECT_EQ(bill->billCount(), 2);
    // The cancelled search lists both bills of the type, and the listing starts at the renamed
    // one, which sorts first and brings its one line.
    EXPECT_EQ(bill->billNo(), "CG2026010100010001");
    EXPECT_EQ(bill->lineCount(), 1);
}

TEST_P(BillEditingTest, QueryModeShowsOneBillReadOnly) {
    Window bill = open("XT");
    const QString number = enterBill(*bill, {"G01", "G03"});
    // A second window in query mode opens read-only on the same data.
    Window query = open("XT", {true, true}, GoodsBillController::Mode::Query);
    query->showBill(number);
    EXPECT_EQ(query->billCount(), 1);
    EXPECT_EQ(query->lineCount(), 2);
    BillControlStates s = query->controlStates();
    EXPECT_TRUE(s.close && s.print && s.navigator && s.listDate);
    EXPECT_FALSE(s.add || s.edit || s.remove || s.save || s.post || s.unpost || s.search || s.printFormat ||
                 s.headerFields || s.gridEditable);
    // addBill and editBill are ignored in query mode instead of starting an edit.
    query->addBill();
    query->editBill();
    EXPECT_FALSE(query->isEditing());
    // Query mode shows the quantity total with four decimals, where the editor shows two.
    EXPECT_EQ(query->qtyTotalText(), "2.0000");
    // An unknown number shows an empty bill: no bill and no lines.
    query->showBill("XT2099010100019999");
    EXPECT_EQ(query->billCount(), 0);
    EXPECT_EQ(query->lineCount(), 0);
}

QV_INSTANTIATE_FOR_ENGINES(BillEditingTest);

} // namespace
} // namespace qv::test
