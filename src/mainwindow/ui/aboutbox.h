#pragma once

#include <QDialog>

namespace qv {

// The about box: borderless, centred on the desktop, a picture filling it with
// the product name, "支持单机、网络" and the version. A click closes it.
class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The texts it shows, for tests.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace qv
