#pragma once

#include "printing/layouttemplate.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace qv::layout {

// What the layout designer edits: a template, the item the operator selected,
// and whether anything changed since the last save. The design view shows the
// bands stacked under each other on the page, in the template's band order;
// its coordinates are millimetres from the top left corner of the paper.
class DesignerModel {
public:
    struct ItemRef {
        int band = -1;
        int item = -1;
        bool valid() const { return band >= 0 && item >= 0; }
        bool operator==(const ItemRef&) const = default;
    };

    DesignerModel(LayoutTemplate layout, QString path);

    const LayoutTemplate& layout() const { return layout_; }
    const QString& path() const { return path_; }
    bool isModified() const { return modified_; }

    // Design view geometry.
    double bandTop(int band) const;
    double designHeight() const;
    QRectF designRect(ItemRef ref) const;
    int bandAt(double y) const; // -1 above or below every band
    ItemRef hitTest(QPointF point) const;

    ItemRef selection() const { return selection_; }
    void select(ItemRef ref);
    const Item* selectedItem() const;
    int currentBand() const; // the selected item's band, else the last band clicked

    void moveSelected(QPointF deltaMm);
    void resizeSelected(QSizeF sizeMm);
    void updateSelected(const Item& item);
    ItemRef addItem(ItemKind kind, QPointF at);
    void deleteSelected();

    void setPage(const PageSetup& page);
    void setBandHeight(int band, double height);
    void setCurrentBand(int band);
    // The label size and arrangement of a label sheet; the detail band takes
    // the label's height.
    void setLabels(const LabelSheet& labels);

    // Writes the template to its file (throws qv::Error) and clears the
    // modified flag.
    void save();

private:
    Item* item(ItemRef ref);
    void changed() { modified_ = true; }

    LayoutTemplate layout_;
    QString path_;
    ItemRef selection_;
    int currentBand_ = 0;
    bool modified_ = false;
};

} // namespace qv::layout
