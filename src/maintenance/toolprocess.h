#pragma once

#include "maintenance/stepresult.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// One external program of a pipeline: its path and arguments.
struct ToolCommand {
    QString program;
    QStringList arguments;
};

// How a pipeline of tools ended.
struct ToolOutcome {
    enum class Kind {
        Finished,  // every tool exited by itself with code 0
        Failed,    // a tool did not start, crashed or exited with another code
        Cancelled, // stopped by the cancel check; every tool was killed
        TimedOut,  // ran past the time limit; every tool was killed
    };
    Kind kind = Kind::Failed;
    QString errors; // what the tools wrote to their error output, trimmed
    bool ok() const { return kind == Kind::Finished; }
};

// Asked about every tenth of a second while the tools run: the moment for a
// progress display (and for the window to paint). Lines the first tool wrote
// to its error output since the last call are passed along.
using ToolTick = std::function<void(const QStringList& newErrorLines)>;

// Runs first, and second (when given) reading first's standard output, until
// both exit, the cancel check says stop, or timeLimitMs passes; in the last
// two cases both are killed and waited for. Only exit code 0 of every tool
// is a finish: a killed or timed-out tool never counts as one. The tools'
// standard output that is not piped goes into output, or is thrown away when
// output is null. When the first tool fails, the second is killed rather than
// left to act on what it read so far.
ToolOutcome runToolPipeline(const QProcessEnvironment& environment, const ToolCommand& first,
                            const ToolCommand& second, int timeLimitMs, const ToolTick& tick,
                            const CancelCheck& cancel, QByteArray* output = nullptr);

} // namespace qv
