/*
 * Runs a test action on the next modal dialog from inside that dialog's event loop. It polls every
 * 5 ms for a visible modal widget that differs from the one active at call time. Once one appears,
 * it runs the action and checks 3 seconds later that the dialog closed. If no dialog appears
 * within 10 seconds, the test fails. Both ends stop and delete the heap timer.
 */
#include "support/modal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace qv::test {

void onNextModal(std::function<void(QDialog&)> action) {
    // A dialog already open at call time is not taken as the next one, but a nested dialog opened
    // above it counts.
    QWidget* before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(10000);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            // Stopping before the action keeps later ticks from finding the same dialog again
            // while the action runs.
            timer->stop();
            timer->deleteLater();
            // The guarded pointer turns null if the dialog is deleted, so the delayed check skips
            // it.
            QPointer<QDialog> dialog = qobject_cast<QDialog*>(modal);
            action(*dialog);
            // A dialog the action meant to close but did not would hang the
            // test: fail and close it.
            QTimer::singleShot(3000, [dialog] {
                if (dialog && dialog->isVisible()) {
                    ADD_FAILURE() << "dialog " << dialog->objectName().toStdString() << " stayed open";
                    dialog->reject();
                }
            });
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog opened";
        }
    });
    timer->start();
}

} // namespace qv::test
