#pragma once

#include "printing/designermodel.h"
#include "printing/reportdata.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace qv {
class Dialogs;
}

namespace qv::layout {

class DesignCanvas;

// The layout designer: the page with the current data on the left, the
// selected item's properties on the right; saves into the template file, so
// every later print of the window type uses what the operator made here.
class LayoutDesigner : public QDialog {
    Q_OBJECT
public:
    LayoutDesigner(LayoutTemplate layout, QString path, ReportData data, Dialogs& dialogs,
                   QWidget* parent = nullptr);

    DesignerModel& model() { return model_; }
    DesignCanvas* canvas() const { return canvas_; }
    bool save();
    // Closing: asks "打印格式已修改，保存吗？" when something changed.
    void reject() override;

private:
    void buildToolBar();
    QWidget* buildProperties();
    void showSelection();
    void applyProperties();
    void editPage();
    void preview();
    void addItem(ItemKind kind);
    QStringList fieldsOf(const QString& source) const;

    DesignerModel model_;
    ReportData data_;
    Dialogs& dialogs_;
    DesignCanvas* canvas_ = nullptr;
    bool loading_ = false;

    QLabel* kind_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* source_ = nullptr;
    QComboBox* field_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QFontComboBox* family_ = nullptr;
    QDoubleSpinBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QComboBox* align_ = nullptr;
    QCheckBox* border_ = nullptr;
    QSpinBox* decimals_ = nullptr;
    QCheckBox* thousands_ = nullptr;
    QComboBox* barcodeType_ = nullptr;
    QCheckBox* barcodeText_ = nullptr;
    QWidget* properties_ = nullptr;
};

} // namespace qv::layout
