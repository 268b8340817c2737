/*
 * Holds the template being designed and maps between the design view and the template. Items keep
 * millimetre rects relative to their band's top left corner inside the margins; bandTop adds the
 * top margin and the heights of the earlier bands to place them on the paper. Hit testing,
 * selection and editing use band/item index pairs (ItemRef), checked against the lists before use.
 * Each edit that really changes the template calls changed(), and save writes the file and then
 * clears that flag.
 */
#include "printing/designermodel.h"

#include "printing/templatefile.h"

#include <cmath>

namespace qv::layout {

namespace {

constexpr double kMinimumSize = 1.0; // mm; smaller items cannot be grabbed again

// Rounds to the nearest 0.1 mm so dragged positions and sizes stay on a tenth-millimetre grid,
// e.g. 12.347 → 12.3.
double snapped(double mm) {
    return std::round(mm * 10.0) / 10.0;
}

} // namespace

DesignerModel::DesignerModel(LayoutTemplate layout, QString path)
    : layout_(std::move(layout)), path_(std::move(path)) {}

// An index past the last band gives the bottom of all bands, which designHeight and bandAt
// (through bandTop(b + 1)) rely on.
double DesignerModel::bandTop(int band) const {
    double top = layout_.page.marginTop;
    for (int b = 0; b < band && b < layout_.bands.size(); ++b)
        top += layout_.bands.at(b).height;
    return top;
}

double DesignerModel::designHeight() const {
    // The height the stacked bands need, plus the bottom margin; the page's own height is not
    // used.
    return bandTop(static_cast<int>(layout_.bands.size())) + layout_.page.marginBottom;
}

// A ref that does not point at an item gives a null rect rather than reading past the lists.
QRectF DesignerModel::designRect(ItemRef ref) const {
    if (!ref.valid() || ref.band >= layout_.bands.size() ||
        ref.item >= layout_.bands.at(ref.band).items.size())
        return {};
    return layout_.bands.at(ref.band).items.at(ref.item).rect.translated(layout_.page.marginLeft,
                                                                         bandTop(ref.band));
}

// Band b covers [bandTop(b), bandTop(b + 1)), so a boundary belongs to the lower band and a
// zero-height band is never returned.
int DesignerModel::bandAt(double y) const {
    for (int b = 0; b < layout_.bands.size(); ++b)
        if (y >= bandTop(b) && y < bandTop(b + 1))
            return b;
    return -1;
}

DesignerModel::ItemRef DesignerModel::hitTest(QPointF point) const {
    // Later items are drawn on top, so they are found first. Lines get a
    // little room around them, or they could never be clicked.
    for (int b = static_cast<int>(layout_.bands.size()) - 1; b >= 0; --b) {
        const QList<Item>& items = layout_.bands.at(b).items;
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
            // normalized copes with negative sizes; the 0.8 mm slack gives a flat line a target
            // 1.6 mm tall.
            const QRectF rect = designRect({b, i}).normalized().adjusted(-0.8, -0.8, 0.8, 0.8);
            if (rect.contains(point))
                return {b, i};
        }
    }
    return {};
}

void DesignerModel::select(ItemRef ref) {
    // A ref that finds no item clears the selection instead of keeping the bad index. A valid
    // selection also makes its band the current one.
    selection_ = item(ref) ? ref : ItemRef{};
    if (selection_.valid())
        currentBand_ = selection_.band;
}

Item* DesignerModel::item(ItemRef ref) {
    if (!ref.valid() || ref.band >= layout_.bands.size() || ref.item >= layout_.bands[ref.band].items.size())
        return nullptr;
    return &layout_.bands[ref.band].items[ref.item];
}

const Item* DesignerModel::selectedItem() const {
    return const_cast<DesignerModel*>(this)->item(selection_);
}

int DesignerModel::currentBand() const {
    return selection_.valid() ? selection_.band : currentBand_;
}

void DesignerModel::setCurrentBand(int band) {
    if (band >= 0 && band < layout_.bands.size())
        currentBand_ = band;
}

void DesignerModel::moveSelected(QPointF deltaMm) {
    Item* selected = item(selection_);
    // A zero drag does not mark the model modified.
    if (!selected || deltaMm.isNull())
        return;
    // The resulting position is snapped, not the delta, so an item off the grid lands back on it.
    selected->rect.moveTo(snapped(selected->rect.x() + deltaMm.x()),
                          snapped(selected->rect.y() + deltaMm.y()));
    changed();
}

void DesignerModel::resizeSelected(QSizeF sizeMm) {
    Item* selected = item(selection_);
    if (!selected)
        return;
    // A line may be flat in one direction; everything else keeps a grip.
    const bool line = selected->kind == ItemKind::Line;
    // Lines may shrink to 0 in either direction but not below it; other items keep at least
    // kMinimumSize each way.
    const double width =
        snapped(line ? std::max(0.0, sizeMm.width()) : std::max(kMinimumSize, sizeMm.width()));
    const double height =
        snapped(line ? std::max(0.0, sizeMm.height()) : std::max(kMinimumSize, sizeMm.height()));
    selected->rect.setSize(QSizeF(width, height));
    changed();
}

void DesignerModel::updateSelected(const Item& updated) {
    Item* selected = item(selection_);
    // Storing an identical item does not set the modified flag.
    if (!selected || *selected == updated)
        return;
    *selected = updated;
    changed();
}

DesignerModel::ItemRef DesignerModel::addItem(ItemKind kind, QPointF at) {
    // An empty template gets a 20 mm page header, so the new item has a band to go into.
    if (layout_.bands.isEmpty())
        layout_.bands << Band{BandKind::PageHeader, 20, {}};
    // The clamp keeps the index inside the band list even when currentBand() is out of range.
    const int band = std::clamp(currentBand(), 0, static_cast<int>(layout_.bands.size()) - 1);
    Item item;
    item.kind = kind;
    // The click point becomes band coordinates, kept at or right of and below the band's origin.
    const double x = snapped(std::max(0.0, at.x() - layout_.page.marginLeft));
    const double y = snapped(std::max(0.0, at.y() - bandTop(band)));
    switch (kind) {
    case ItemKind::Text:
        item.text = QStringLiteral("文字");
        item.rect = QRectF(x, y, 30, 6);
        break;
    case ItemKind::Field:
        item.source = band < layout_.bands.size() && layout_.bands[band].kind == BandKind::Detail
                          ? layout_.detailSource
                          : layout_.masterSource;
        item.field = QStringLiteral("BillNo");
        item.rect = QRectF(x, y, 30, 6);
        break;
    case ItemKind::Label:
        // The default name is 100 plus the band's item count, e.g. Label103 in a band holding
        // three items.
        item.name = QStringLiteral("Label%1").arg(100 + layout_.bands[band].items.size());
        item.rect = QRectF(x, y, 30, 6);
        break;
    case ItemKind::Line:
        item.rect = QRectF(x, y, 50, 0);
        break;
    case ItemKind::Box:
        item.rect = QRectF(x, y, 40, 10);
        break;
    case ItemKind::PageNumber:
        item.text = QStringLiteral("第 {page} 页 共 {pages} 页");
        item.rect = QRectF(x, y, 40, 6);
        break;
    case ItemKind::Barcode: {
        const bool detail = layout_.bands[band].kind == BandKind::Detail;
        item.source = detail ? layout_.detailSource : layout_.masterSource;
        item.field = detail ? QStringLiteral("Goods_no") : QStringLiteral("BillNo");
        item.font.pointSize = 8;
        item.align = HAlign::Center;
        item.rect = QRectF(x, y, 40, 12);
        break;
    }
    }
    // The new item is appended last, so it draws on top, hitTest finds it first, and it becomes
    // the selection.
    layout_.bands[band].items << item;
    changed();
    selection_ = {band, static_cast<int>(layout_.bands[band].items.size()) - 1};
    return selection_;
}

void DesignerModel::deleteSelected() {
    if (!item(selection_))
        return;
    // Removing shifts the indices of later items down, so the selection is cleared rather than
    // left pointing at a neighbour.
    layout_.bands[selection_.band].items.removeAt(selection_.item);
    selection_ = {};
    changed();
}

void DesignerModel::setPage(const PageSetup& page) {
    if (page == layout_.page)
        return;
    layout_.page = page;
    changed();
}

void DesignerModel::setBandHeight(int band, double height) {
    // Out-of-range bands, negative heights and unchanged values are ignored without marking a
    // change.
    if (band < 0 || band >= layout_.bands.size() || height < 0 || layout_.bands[band].height == height)
        return;
    layout_.bands[band].height = height;
    changed();
}

void DesignerModel::setLabels(const LabelSheet& labels) {
    if (labels == layout_.labels)
        return;
    layout_.labels = labels;
    // On a sheet the detail band is the label itself.
    if (labels.active())
        if (Band* detail = layout_.band(BandKind::Detail))
            detail->height = labels.height;
    changed();
}

void DesignerModel::save() {
    // If saveTemplate throws, the flag is never cleared and the model stays modified.
    saveTemplate(layout_, path_);
    modified_ = false;
}

} // namespace qv::layout
