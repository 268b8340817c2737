/*
 * Implements the Dialogs interface with modal QMessageBox instances parented to whichever window
 * is active, so each call blocks until the operator answers.
 */
#include "core/ui/messagebox_dialogs.h"

#include <QApplication>

namespace qv {

void MessageBoxDialogs::show(const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, kAppTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void MessageBoxDialogs::ShowWarning(const QString& text) {
    show(text, QMessageBox::Warning);
}

void MessageBoxDialogs::ShowError(const QString& text) {
    show(text, QMessageBox::Critical);
}

void MessageBoxDialogs::ShowInfo(const QString& text) {
    show(text, QMessageBox::Information);
}

bool MessageBoxDialogs::AskYesNo(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // No is both the default and the Escape answer, so Enter or Esc declines; only an explicit Yes
    // returns true.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace qv
