#pragma once

#include "core/businesscontrols.h"
#include "core/dialogs.h"
#include "core/dmdata.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace qv {

// One box of the company window.
struct CompanyField {
    QString column;
    QString label;
    bool lineCount = false; // printed lines per page: a whole number from 1 to 99
};

// "系统选项设置": the company's own record (DanWei), read whole, the first row
// edited. 编辑 makes every box but the code editable, 保存 writes the row;
// there is no cancel, closing the window discards the edit. The rest of the
// program reads the record at its next start; the business controls count
// from the next posting.
//
// Changing the closing date needs the right to cancel postings: it decides
// which bills can be changed and unposted at all.
class CompanyController : public QObject {
    Q_OBJECT
public:
    CompanyController(DmData& data, Dialogs& dialogs, bool mayChangeClosingDate = false);

    static const QList<CompanyField>& fields();
    static constexpr int kMaxPrintLines = 99;

    void open();
    bool hasRecord() const { return stored_; }
    QString text(const QString& column) const { return values_.value(column); }
    // A box was typed into; ignored while browsing and for the code.
    void setText(const QString& column, const QString& text);

    // The business controls as stored, or as edited.
    const BusinessControls& controls() const { return controls_; }
    bool mayChangeClosingDate() const { return mayChangeClosingDate_; }
    // Ignored while browsing.
    void setNegativeStockLevel(ControlLevel level);
    void setCreditLevel(ControlLevel level);
    // A null date: nothing is closed.
    void setClosingDate(const QDate& date);

    // With no record yet, 编辑 starts the record "0001".
    void edit();
    bool save();
    bool isEditing() const { return editing_; }

Q_SIGNALS:
    void valuesChanged();
    void stateChanged();

private:
    bool check();

    DmData& data_;
    Dialogs& dialogs_;
    QHash<QString, QString> values_; // by column as fields() names it
    BusinessControls controls_;
    QDate storedClosingDate_;
    bool mayChangeClosingDate_ = false;
    QString storedCode_;
    bool stored_ = false;
    bool editing_ = false;
};

} // namespace qv
