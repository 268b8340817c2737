#pragma once

#include <QLineEdit>

namespace qv {

// The barcode entry "条形码输入处". A scanner types the code and presses
// Enter: the code is handed on at once and the focus stays here for the
// next scan (Enter does not move on). Leaving the box by
// Tab or mouse hands on what it holds, too; a message box or another window
// taking the focus does not.
class BarcodeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit BarcodeEdit(QWidget* parent = nullptr);

    // The receiver of the codes: true when the code was taken (the box is
    // emptied), false when it stays for correction.
    void setHandler(std::function<bool(const QString&)> handler) { handler_ = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool handOn();

    std::function<bool(const QString&)> handler_;
    bool keepFocus_ = false;
};

} // namespace qv
