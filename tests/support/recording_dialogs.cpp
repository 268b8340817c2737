/*
 * Each Show call appends a Message captioned with the application title. AskYesNo records the
 * question with its own caption, then takes the oldest answer queued by answer(), so answers are
 * used in the order they were queued.
 */
#include "support/recording_dialogs.h"

#include <gtest/gtest.h>

namespace qv::test {

void RecordingDialogs::ShowWarning(const QString& text) {
    messages_.push_back({Kind::Warning, text, kAppTitle});
}

void RecordingDialogs::ShowError(const QString& text) {
    messages_.push_back({Kind::Error, text, kAppTitle});
}

void RecordingDialogs::ShowInfo(const QString& text) {
    messages_.push_back({Kind::Info, text, kAppTitle});
}

bool RecordingDialogs::AskYesNo(const QString& text, const QString& caption) {
    messages_.push_back({Kind::Question, text, caption});
    // The question is still recorded, the test is marked failed, and the code under test sees No.
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

QStringList RecordingDialogs::texts() const {
    QStringList list;
    for (const Message& m : messages_)
        list << m.text;
    return list;
}

// Keeps the order in which messages were shown.
QStringList RecordingDialogs::texts(Kind kind) const {
    QStringList list;
    for (const Message& m : messages_)
        if (m.kind == kind)
            list << m.text;
    return list;
}

} // namespace qv::test
