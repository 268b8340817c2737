#pragma once

#include "core/dialogs.h"

#include <QStringList>
#include <deque>

namespace qv::test {

// Records every message box the code under test shows and answers its
// questions from a script, so tests can assert the exact texts.
class RecordingDialogs : public Dialogs {
public:
    enum class Kind { Warning, Error, Info, Question };
    struct Message {
        Kind kind;
        QString text;
        QString caption;
    };

    void ShowWarning(const QString& text) override;
    void ShowError(const QString& text) override;
    void ShowInfo(const QString& text) override;
    bool AskYesNo(const QString& text, const QString& caption = kAppTitle) override;

    // Queues the answer to the next question (true: Yes).
    void answer(bool yes) { answers_.push_back(yes); }

    const std::vector<Message>& messages() const { return messages_; }
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    void clear() { messages_.clear(); }

private:
    std::vector<Message> messages_;
    std::deque<bool> answers_;
};

} // namespace qv::test
