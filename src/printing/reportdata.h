#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::layout {

// Rows of one named data source, as a template's fields read them.
class DataSource {
public:
    DataSource() = default;
    explicit DataSource(QStringList fields) : fields_(std::move(fields)) {}

    const QStringList& fields() const { return fields_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    void addRow(const QVariantList& values) { rows_ << values; }
    // Value of a field (matched regardless of case); invalid when unknown.
    QVariant value(int row, const QString& field) const;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
};

// What a print is given: data sources by name and the texts of named labels.
struct ReportData {
    QHash<QString, DataSource> sources;
    QHash<QString, QString> labels;
};

} // namespace qv::layout
