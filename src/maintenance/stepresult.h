#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <functional>

namespace qv {

// What one maintenance step (backup, restore, compaction, rebuild, a dump, a
// server tool) did. Every message about such a step is made from it, so that
// "没有改变" is only said when the live company was not touched, and "成功"
// only when the result was checked.
struct StepResult {
    enum class Outcome {
        Done,      // finished and checked
        Refused,   // not started: the input or the situation did not allow it
        Cancelled, // stopped by the operator
        Failed,    // broke off, timed out, or its result did not pass the check
    };
    Outcome outcome = Outcome::Failed;
    // The live company's data or files were changed (also when the step then
    // failed: the message must say so).
    bool liveChanged = false;
    QString file;   // what the step made: the backup, the safety copy
    QString detail; // why it was refused or failed, in words for the operator

    bool ok() const { return outcome == Outcome::Done; }

    static StepResult done(QString file = {}, bool liveChanged = false) {
        return {Outcome::Done, liveChanged, std::move(file), {}};
    }
    static StepResult refused(QString detail) { return {Outcome::Refused, false, {}, std::move(detail)}; }
    static StepResult cancelled(bool liveChanged = false) {
        return {Outcome::Cancelled, liveChanged, {}, QStringLiteral("已取消")};
    }
    static StepResult failed(QString detail, bool liveChanged = false) {
        return {Outcome::Failed, liveChanged, {}, std::move(detail)};
    }
};

// The sentence on the live data that goes with a result that is not Done:
// "当前数据没有改变" only when liveChanged is false; otherwise it says that the
// data were changed and, when there is one, names the safety copy to restore.
QString liveDataSentence(const StepResult& result, const QString& safetyCopy = {});

// "<action>失败" / "<action>已取消" / the refusal, with the detail and the
// sentence on the live data; for Done, "<action>成功".
QString stepMessage(const QString& action, const StepResult& result, const QString& safetyCopy = {});

// Asked between the pieces of a long step; true stops it. Steps that can be
// cancelled take one; a null function never cancels.
using CancelCheck = std::function<bool()>;

// A flag the window sets from its "取消" button and a background step reads.
class CancelFlag {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    CancelCheck check() const {
        return [this] { return isCancelled(); };
    }

private:
    std::atomic<bool> cancelled_{false};
};

// Bytes or pages done so far and in all, for a progress display.
using StepProgress = std::function<void(qint64 done, qint64 total)>;

// What a long step is given by whoever waits for it: where to report its
// progress, when to stop because the operator asked, and by when it must be
// done (a step that runs past its deadline has failed).
struct StepControl {
    StepProgress progress;
    CancelCheck cancel;
    QDeadlineTimer deadline = QDeadlineTimer::Forever;

    bool cancelled() const { return cancel && cancel(); }
    bool timedOut() const { return deadline.hasExpired(); }
    void report(qint64 done, qint64 total) const {
        if (progress)
            progress(done, total);
    }
};

} // namespace qv
