#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QObject>
#include <QString>

namespace qv {

// Message boxes that wait while the line grid is in the middle of its own
// work. A warning shown while a cell editor hands its text to the model would
// take the focus from the editor, which then commits a second time; so while
// a Scope is open, warnings are queued and shown as soon as the grid is done.
// Questions are never queued: nothing that asks runs inside the grid.
class DeferringDialogs : public QObject, public Dialogs {
public:
    explicit DeferringDialogs(Dialogs& target, QObject* parent = nullptr)
        : QObject(parent), target_(target) {}

    void ShowWarning(const QString& text) override { show(Kind::Warning, text); }
    void ShowError(const QString& text) override { show(Kind::Error, text); }
    void ShowInfo(const QString& text) override { show(Kind::Info, text); }
    bool AskYesNo(const QString& text, const QString& caption = kAppTitle) override {
        return target_.AskYesNo(text, caption);
    }

    class Scope {
    public:
        explicit Scope(DeferringDialogs& dialogs) : dialogs_(dialogs) { ++dialogs_.depth_; }
        ~Scope() { --dialogs_.depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DeferringDialogs& dialogs_;
    };
    bool isDeferring() const { return depth_ > 0; }

private:
    enum class Kind { Warning, Error, Info };
    void show(Kind kind, const QString& text);
    void scheduleFlush();
    void deliver(Kind kind, const QString& text);

    Dialogs& target_;
    int depth_ = 0;
    QList<QPair<Kind, QString>> queue_;
    bool flushScheduled_ = false;
};

} // namespace qv
