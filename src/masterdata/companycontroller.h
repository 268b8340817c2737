#pragma once

#include "core/businesscontrols.h"
#include "core/dialogs.h"
#include "core/dmdata.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

// One box of the company window.
struct CompanyField {
    QString column;
    QString label;
    bool lineCount = false; // printed lines per page: a whole number from 1 to 99
};

// "系统选项设置": the company's own record (DanWei), read whole, the first row
// edited. 编辑 makes every box but the code editable, 保存 writes the
// settings the operator changed and nothing else, so a window left open
// never writes back what it showed over a change made at another
// workstation; a setting changed both here and there meanwhile is refused
// (nothing is saved, the window shows the record as it is now). There is no
// cancel, closing the window discards the edit. The rest of the program reads
// the record at its next start; the business controls count from the next
// posting.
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

    // The message of a save refused because another workstation changed
    // the same settings (their captions) since the window read them.
    static QString changedMeanwhileText(const QStringList& captions);

Q_SIGNALS:
    void valuesChanged();
    void stateChanged();

private:
    // The record as stored: the boxes' texts by column and the controls.
    struct Settings {
        bool exists = false;
        QHash<QString, QString> values;
        BusinessControls controls;
    };
    // One setting of the record: its column, its caption, the value to store
    // and whether it differs between two readings.
    struct Setting {
        QString column;
        QString caption;
        QVariant value;
        std::function<bool(const Settings&, const Settings&)> differs;
    };

    // The record of that code (the first one for a null code), locked for
    // the save's transaction when forUpdate.
    static Settings readSettings(const QSqlDatabase& db, const QString& code, bool forUpdate);

    bool check();
    QList<Setting> settings() const;
    Settings edited() const;

    DmData& data_;
    Dialogs& dialogs_;
    QHash<QString, QString> values_; // by column as fields() names it
    BusinessControls controls_;
    Settings opened_; // as read when the window last read the record
    bool mayChangeClosingDate_ = false;
    QString storedCode_;
    bool stored_ = false;
    bool editing_ = false;
};

} // namespace qv
