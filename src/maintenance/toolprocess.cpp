/*
 * Runs one external tool, or two with the first's standard output piped into the second, and waits
 * for them, checking for cancellation and a time limit every short poll. The standard error of
 * each process is collected; complete lines from the first are also passed to tick as they arrive.
 * The standard output of the last process goes into output or is discarded. The outcome is
 * Finished only when every process exited normally with code 0; otherwise it is Failed, Cancelled
 * or TimedOut, with the collected error text.
 */
#include "maintenance/toolprocess.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace qv {

namespace {

constexpr int kPollMs = 100;

bool exitedCleanly(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void killAndWait(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(-1);
}

QString toolName(const ToolCommand& command) {
    return QFileInfo(command.program).fileName();
}

} // namespace

ToolOutcome runToolPipeline(const QProcessEnvironment& environment, const ToolCommand& first,
                            const ToolCommand& second, int timeLimitMs, const ToolTick& tick,
                            const CancelCheck& cancel, QByteArray* output) {
    const bool piped = !second.program.isEmpty();
    QProcess head;
    QProcess tail;
    head.setProcessEnvironment(environment);
    tail.setProcessEnvironment(environment);
    // last is the process whose standard output is the pipeline's result: tail when piped, head
    // otherwise.
    QProcess& last = piped ? tail : head;
    if (piped)
        head.setStandardOutputProcess(&tail);
    // With no buffer to fill, the output goes to the null device instead of piling up unread in
    // QProcess.
    if (!output)
        last.setStandardOutputFile(QProcess::nullDevice());

    ToolOutcome outcome;
    const auto notStarted = [&](const ToolCommand& command, const QProcess& process) {
        outcome.kind = ToolOutcome::Kind::Failed;
        outcome.errors = QStringLiteral("无法运行 %1：%2").arg(toolName(command), process.errorString());
        return outcome;
    };
    // The reader first, so that the writer never meets a pipe without one.
    if (piped) {
        tail.start(second.program, second.arguments);
        if (!tail.waitForStarted())
            return notStarted(second, tail);
    }
    head.start(first.program, first.arguments);
    if (!head.waitForStarted()) {
        // The reader already started has no writer now, so it is killed and waited for before
        // returning.
        killAndWait(tail);
        return notStarted(first, head);
    }

    QElapsedTimer clock;
    clock.start();
    QByteArray headErrors;
    QByteArray tailErrors;
    qsizetype linesPassed = 0;
    const auto drain = [&] {
        headErrors += head.readAllStandardError();
        if (piped)
            tailErrors += tail.readAllStandardError();
        if (output)
            *output += last.readAllStandardOutput();
        if (!tick)
            return;
        // Only whole lines: the tool may be in the middle of one.
        const qsizetype end = headErrors.lastIndexOf('\n');
        QStringList lines;
        // For example, with "a\nb\nc" collected, end is 3 and "a" and "b" are passed; linesPassed
        // becomes 4, so "c" waits for its newline.
        if (end >= linesPassed) {
            for (const QByteArray& line : headErrors.mid(linesPassed, end - linesPassed).split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromLocal8Bit(line);
            linesPassed = end + 1;
        }
        // tick runs on every drain, also with an empty list, so it can serve as a heartbeat.
        tick(lines);
    };
    const auto stopAll = [&](ToolOutcome::Kind kind) {
        killAndWait(head);
        killAndWait(tail);
        drain();
        outcome.kind = kind;
    };
    const auto running = [](const QProcess& p) { return p.state() != QProcess::NotRunning; };

    bool stopped = false;
    while (running(head) || (piped && running(tail))) {
        if (cancel && cancel()) {
            stopAll(ToolOutcome::Kind::Cancelled);
            stopped = true;
            break;
        }
        if (clock.elapsed() > timeLimitMs) {
            stopAll(ToolOutcome::Kind::TimedOut);
            stopped = true;
            break;
        }
        // Never wait past the time limit: a tool that would finish after it
        // has run out of time.
        const int wait = int(std::clamp<qint64>(timeLimitMs - clock.elapsed() + 1, 1, kPollMs));
        if (running(head)) {
            head.waitForFinished(wait);
            // A writer that failed leaves the reader with incomplete input, so the reader is
            // stopped too.
            if (piped && !running(head) && !exitedCleanly(head))
                killAndWait(tail);
        } else {
            tail.waitForFinished(wait);
        }
        drain();
    }
    if (!stopped) {
        drain();
        const bool clean = exitedCleanly(head) && (!piped || exitedCleanly(tail));
        outcome.kind = clean ? ToolOutcome::Kind::Finished : ToolOutcome::Kind::Failed;
        // Without any error text from the tools, a line is made for the first process that did not
        // exit cleanly: a crash or its exit code.
        if (!clean && headErrors.trimmed().isEmpty() && tailErrors.trimmed().isEmpty()) {
            const QProcess& broken = exitedCleanly(head) ? tail : head;
            const ToolCommand& command = exitedCleanly(head) ? second : first;
            headErrors =
                (broken.exitStatus() == QProcess::CrashExit
                     ? QStringLiteral("%1 异常中止").arg(toolName(command))
                     : QStringLiteral("%1 退出代码 %2").arg(toolName(command)).arg(broken.exitCode()))
                    .toLocal8Bit();
        }
    }
    QStringList errors;
    for (const QByteArray* text : {&headErrors, &tailErrors}) {
        const QString trimmed = QString::fromLocal8Bit(*text).trimmed();
        if (!trimmed.isEmpty())
            errors << trimmed;
    }
    // Error text from the first tool comes first, each trimmed; an empty one is left out.
    outcome.errors = errors.join(u'\n');
    return outcome;
}

} // namespace qv
