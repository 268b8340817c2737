#pragma once

#include <QString>

namespace qv {

// The application title, caption of every message box.
inline const QString kAppTitle = QStringLiteral("【Quorvel进销存】");

// Message boxes as the controllers see them. The program passes one built on
// QMessageBox; tests pass a recording fake that answers questions from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void ShowWarning(const QString& text) = 0; // exclamation: checks and most completions
    virtual void ShowError(const QString& text) = 0;   // stop: errors nobody handled
    virtual void ShowInfo(const QString& text) = 0;    // information: maintenance completions
    // Yes and No, No the default; true for Yes. A box closed any other way
    // counts as No, so the operation stops silently.
    virtual bool AskYesNo(const QString& text, const QString& caption = kAppTitle) = 0;
};

} // namespace qv
