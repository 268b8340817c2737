#pragma once

#include "core/dialogs.h"

#include <QMessageBox>

class QWidget;

namespace qv {

// The message boxes of the program: caption "【Quorvel进销存】", one OK button,
// the icon of their kind; questions with Yes and No, No the default.
class MessageBoxDialogs : public Dialogs {
public:
    void ShowWarning(const QString& text) override;
    void ShowError(const QString& text) override;
    void ShowInfo(const QString& text) override;
    bool AskYesNo(const QString& text, const QString& caption = kAppTitle) override;

private:
    void show(const QString& text, QMessageBox::Icon icon);
};

} // namespace qv
