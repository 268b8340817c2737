/*
 * Builds the operator's message for one maintenance step from its StepResult: stepMessage chooses
 * the wording by outcome, and for Cancelled and Failed it adds liveDataSentence, which says
 * whether the live data were touched and, when a safety copy is given, names it for restoring.
 */
#include "maintenance/stepresult.h"

#include <QDir>

namespace qv {

QString liveDataSentence(const StepResult& result, const QString& safetyCopy) {
    if (!result.liveChanged)
        return QStringLiteral("当前数据没有改变");
    if (safetyCopy.isEmpty())
        return QStringLiteral("当前数据已被改变，请检查数据");
    return QStringLiteral("当前数据已被改变，请用执行前的备份“%1”恢复")
        .arg(QDir::toNativeSeparators(safetyCopy));
}

QString stepMessage(const QString& action, const StepResult& result, const QString& safetyCopy) {
    switch (result.outcome) {
    case StepResult::Outcome::Done:
        return action + QStringLiteral("成功");
    case StepResult::Outcome::Refused:
        return QStringLiteral("不能%1：%2").arg(action, result.detail);
    case StepResult::Outcome::Cancelled:
        return QStringLiteral("%1已取消，%2").arg(action, liveDataSentence(result, safetyCopy));
    case StepResult::Outcome::Failed:
        break;
    }
    // Failed leaves the switch and ends here, as would any value outside the four cases.
    return QStringLiteral("%1失败，%2：%3").arg(action, liveDataSentence(result, safetyCopy), result.detail);
}

} // namespace qv
