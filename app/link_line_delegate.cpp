/*
 * Keeps one content width that only grows until reset. Every size hint takes the larger of that
 * width and the style's natural width, while keeping the natural height.
 */
#include "link_line_delegate.h"

#include <algorithm>

namespace {

// Room for the margins the style draws around an item's text.
constexpr int kTextMargin = 8;

}  // namespace

LinkLineDelegate::LinkLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void LinkLineDelegate::makeRoomFor(int textWidth) {
    // Text 200 pixels wide asks for 208.
    const int width = textWidth + kTextMargin;
    // Narrower text changes nothing and emits no signal, so repeated measuring stays cheap.
    if (width <= contentWidth_)
        return;
    contentWidth_ = width;
    emit sizeHintChanged(QModelIndex());
}

QSize LinkLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return {std::max(contentWidth_, natural.width()), natural.height()};
}
