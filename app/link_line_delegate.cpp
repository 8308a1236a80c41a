#include "link_line_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

// How many of the longest lines are measured when lines are added.
constexpr int kMeasuredLines = 64;
// Room for the margins the style draws around an item's text.
constexpr int kTextMargin = 8;

}  // namespace

LinkLineDelegate::LinkLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int LinkLineDelegate::lineWidth(const QString& line, const QFont& font) const {
    return QFontMetrics(font).horizontalAdvance(line) + kTextMargin;
}

void LinkLineDelegate::measureLongest(const QStringList& lines, const QFont& font) {
    std::vector<qsizetype> order(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        order[i] = i;
    const auto measured = std::min<qsizetype>(kMeasuredLines, lines.size());
    std::partial_sort(order.begin(), order.begin() + measured, order.end(),
                      [&](qsizetype a, qsizetype b) { return lines[a].size() > lines[b].size(); });
    for (qsizetype i = 0; i < measured; ++i)
        contentWidth_ = std::max(contentWidth_, lineWidth(lines[order[i]], font));
}

QSize LinkLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return {std::max(contentWidth_, natural.width()), natural.height()};
}

void LinkLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const int width = lineWidth(index.data().toString(), option.font);
    if (width > contentWidth_) {
        contentWidth_ = width;
        emit const_cast<LinkLineDelegate*>(this)->sizeHintChanged(index);
    }
}
