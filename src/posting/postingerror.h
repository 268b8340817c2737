#pragma once

#include "core/billlist.h"
#include "core/businesscontrols.h"
#include "core/errors.h"

#include <QStringList>

namespace qv {

// The posting engine refused a bill (already posted, not posted, partly in the
// ledger, a goods code that no longer exists, ...). Nothing was written; the
// message is the text for the operator. A refusal that concerns one goods item
// names its code, so that a bill window can show the line at fault.
class PostingError : public Error {
public:
    explicit PostingError(const QString& message, QString goodsNo = {})
        : Error(message), goodsNo_(std::move(goodsNo)) {}
    const QString& goodsNo() const { return goodsNo_; }

private:
    QString goodsNo_;
};

// A control set to 提醒 wants the operator's yes before the bill is posted
// (see PostingConsent); nothing was written. The message is the question.
class PostingQuestion : public PostingError {
public:
    using PostingError::PostingError;
};

// How posting treats a control set to 提醒. A caller that does not ask the
// operator (tools, imports, tests of the ledgers) posts as the program did
// before the controls existed; a bill window asks, and then the posting
// stops with PostingQuestion unless that very question was answered yes.
//
// confirmation, when set and asked, is the question a bill window puts before
// posting at all. The posting asks it once the refusals the operator cannot
// answer (posted, partly in the ledger, a goods item gone) are ruled out, and
// before the controls' questions, so that the bill window need not check
// those itself beforehand.
struct PostingConsent {
    bool ask = false;
    QStringList accepted; // questions answered yes
    QString confirmation = {};
};

namespace postingtext {

inline QString billNotFound(const QString& billNo) {
    return QStringLiteral("单据“%1”不存在！").arg(billNo);
}
inline QString alreadyPosted() {
    return billchecks::postedText(BillCommand::Post);
}
inline QString notPosted() {
    return QStringLiteral("此单据还未记帐，不能取消记帐!");
}
inline QString cannotUnpost() {
    return QStringLiteral("此类单据记帐后不能取消记帐！");
}
inline QString partlyPosted(const QString& billNo) {
    return QStringLiteral("该") + billNo +
           QStringLiteral("单据上次记帐失败，有部分品种已经记帐，请重新核对本单据的所有品种的明细帐！");
}
inline QString missingGoods(const QString& goodsNo) {
    return QStringLiteral("该") + goodsNo + QStringLiteral("编码不存在，请重新修改单据！");
}
inline QString figureOutOfRange(const QString& goodsNo) {
    const QString where =
        goodsNo.isEmpty() ? QStringLiteral("单据合计") : QStringLiteral("货品“%1”").arg(goodsNo);
    return where +
           QStringLiteral("的数量、单价或金额超出允许范围（金额最多15位整数），不能记帐，请修改单据！");
}
inline QString unknownBillType(const QString& billNo) {
    return QStringLiteral("单据号“%1”不是可以记帐的单据类型！").arg(billNo);
}

inline QString askToPost() {
    return QStringLiteral("\n仍然记帐吗？");
}
inline QString refusedToPost() {
    return QStringLiteral("\n不能记帐！");
}
inline QString askToUnpost() {
    return QStringLiteral("\n仍然取消记帐吗？");
}
inline QString refusedToUnpost() {
    return QStringLiteral("\n不能取消记帐！");
}

} // namespace postingtext

// Throws PostingError when the bill lies in the closed period.
void refuseClosedPeriod(const BusinessControls& controls, const QString& billNo);
// The same inside a posting's transaction, through the one check every write
// makes (requireOpenPeriod), as a PostingError; returns the controls read.
BusinessControls refuseClosedPeriod(const QSqlDatabase& db, const QString& billNo);

} // namespace qv
