/*
 * Provides RecordingLines, an in-memory BillLineTarget that tests hand to Picks to see what each
 * pick wrote and how often it dropped or appended a row.
 */
#pragma once

#include "picks/picks.h"
#include "support/scripted_pick_ui.h"
#include "support/seeding.h"
#include "support/test_database.h"

#include <QList>
#include <QVariantMap>

namespace qv::test {

// A bill line list in memory, recording what the picks do to it.
class RecordingLines : public BillLineTarget {
public:
    RecordingLines() : lines{{}} {}
    // Column names are stored lower-cased, so "Goods_no" and "goods_no" reach the same entry.
    void setValue(const QString& column, const QVariant& value) override {
        lines[current].insert(column.toLower(), value);
    }
    QVariant value(const QString& column) const override { return lines[current].value(column.toLower()); }
    // Counts the drop and empties only the current line.
    void cancelPendingRow() override {
        ++cancels;
        lines[current].clear();
    }
    // The new empty line becomes current, so later setValue calls fill it.
    void saveLineAndAppend() override {
        ++saved;
        lines << QVariantMap{};
        current = int(lines.size()) - 1;
    }

    QList<QVariantMap> lines;
    int current = 0;
    int cancels = 0;
    int saved = 0;
};

} // namespace qv::test
