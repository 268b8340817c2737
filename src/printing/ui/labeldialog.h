#pragma once

#include "core/appcontext.h"
#include "printing/labelprint.h"
#include "printing/layouttemplate.h"
#include "printing/reportdata.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QLabel;
class QSpinBox;
class QTableWidget;

namespace qv::layout {

// "打印标签": the goods and units to label with a number of labels each;
// 预览 shows the sheets in the print preview (print and PDF from there),
// 标签格式 opens the label layout in the designer.
class LabelDialog : public QDialog {
    Q_OBJECT
public:
    LabelDialog(AppContext& context, const QSqlDatabase& db, QList<LabelRequest> requests,
                QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    QSpinBox* countBox(int row) const;
    QList<LabelRequest> requests() const; // with the counts as set
    int total() const;

    // How 预览 shows the sheets; tests look at them without a modal preview.
    using Previewer = std::function<void(const LayoutTemplate&, const ReportData&)>;
    void setPreviewer(Previewer previewer) { previewer_ = std::move(previewer); }
    void preview();
    void design();

    // The label layout from Report/, or the shipped one while there is none.
    static LayoutTemplate labelLayout();

private:
    void refreshTotal();

    AppContext& context_;
    QSqlDatabase db_;
    QList<LabelRequest> requests_;
    QTableWidget* table_ = nullptr;
    QLabel* total_ = nullptr;
    Previewer previewer_;
};

} // namespace qv::layout
