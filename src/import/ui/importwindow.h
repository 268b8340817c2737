#pragma once

#include "core/appcontext.h"
#include "import/importcheck.h"
#include "import/ui/previewmodel.h"

#include <QWidget>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace qv::import {

// "Excel数据导入": choose what to import, save its template, pick a file,
// look at the preview, import. Offers only the kinds the operator holds
// the right of.
class ImportWindow : public QWidget {
    Q_OBJECT
public:
    ImportWindow(AppContext& context, QList<ImportKind> allowed, QWidget* parent = nullptr);

    // The commands behind the buttons, without their file dialogs.
    bool saveTemplate(const QString& path);
    bool loadFile(const QString& path);
    bool runImport();

    ImportKind kind() const;
    void setKind(ImportKind kind);
    const ImportPlan* plan() const { return plan_ ? &*plan_ : nullptr; }

    // Registers the window under "TFrmImport".
    static void registerWindow();

private:
    void chooseTemplateFile();
    void chooseFile();
    void recheck();
    void clearPlan();
    void showPlan();
    Progress progressFor(const QString& label);

    AppContext& context_;
    QComboBox* kinds_ = nullptr;
    QRadioButton* update_ = nullptr;
    QRadioButton* skip_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* unknown_ = nullptr;
    QCheckBox* errorsOnly_ = nullptr;
    QTableView* grid_ = nullptr;
    QAction* import_ = nullptr;
    PreviewModel model_;
    std::optional<Sheet> sheet_;
    std::optional<ImportPlan> plan_;
};

} // namespace qv::import
