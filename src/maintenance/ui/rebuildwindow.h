#pragma once

#include "core/appcontext.h"
#include "maintenance/rebuild.h"

#include <QList>
#include <QWidget>

class QRadioButton;

namespace qv {

// "系统数据重建": the five keep-or-drop choices and "开始重建".
class RebuildWindow : public QWidget {
    Q_OBJECT
public:
    explicit RebuildWindow(AppContext& context, QWidget* parent = nullptr);

    RebuildChoices choices() const;

private:
    AppContext& context_;
    QList<QRadioButton*> keep_; // "保留" of each choice, in order
};

} // namespace qv
