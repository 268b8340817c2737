#pragma once

#include "goodsbills/goodsbillcontroller.h"

namespace qv {

// The header of the bill being edited, as the warehouse, partner and
// salesman picks write into it. A pick that ends without a choice takes back
// only what that pick changed: the rest of the header's unsaved input stays.
class GoodsBillController::HeaderTarget : public PickTarget {
public:
    explicit HeaderTarget(GoodsBillController& owner) : owner_(owner) {}

    void setValue(const QString& column, const QVariant& value) override {
        if (owner_.header_.value(column) != value) {
            owner_.header_.setValue(column, value);
            owner_.headerDirty_ = true;
        }
    }
    QVariant value(const QString& column) const override { return owner_.header_.value(column); }
    void cancelPendingRow() override { owner_.header_ = owner_.headerBeforePick_; }

private:
    GoodsBillController& owner_;
};

// The current line, as the goods pick and the line fillers write into it.
class GoodsBillController::LineTarget : public BillLineTarget {
public:
    explicit LineTarget(GoodsBillController& owner) : owner_(owner) {}

    void setValue(const QString& column, const QVariant& value) override {
        owner_.writeLineValue(owner_.currentLine_, column, value);
    }
    QVariant value(const QString& column) const override {
        const int row = owner_.currentLine_;
        return row >= 0 && row < owner_.lineCount() ? owner_.lines_.at(row).value(column) : QVariant();
    }
    void cancelPendingRow() override { owner_.cancelLine(); }
    void saveLineAndAppend() override {
        owner_.finishLine();
        owner_.appendLine();
    }

private:
    GoodsBillController& owner_;
};

} // namespace qv
