#pragma once

#include <QApplication>

namespace qv {

class Dialogs;

// The application object with the application-wide error handler: an
// exception that leaves an event handler is shown with ShowError and the
// program goes on.
class QuorvelApplication : public QApplication {
public:
    QuorvelApplication(int& argc, char** argv);

    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

    // Chinese texts for Qt's own buttons and dialogs, and a CJK font.
    void applyLookAndFeel();

    // Shows an error as the handler does; also used by start-up.
    void showError(const QString& text);

private:
    Dialogs* dialogs_ = nullptr;
};

} // namespace qv
