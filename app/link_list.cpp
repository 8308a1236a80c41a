/*
 * Shows the link model through a list view with uniform rows and a delegate whose width only
 * grows. Width is measured at two moments. On append, the block's longest links by bytes are
 * measured so the horizontal scroll range is about right at once. On each vertical scroll, the
 * rows in view are measured. Copying takes whole links from the model, not the shortened shown
 * text, and joins them in row order whatever order the selection was made in.
 */
#include "link_list.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "link_line_delegate.h"

namespace {

// How many of the longest links of an append are measured.
constexpr std::size_t kMeasuredLinks = 64;

}  // namespace

// The delegate has this list as its parent and is destroyed with it.
LinkList::LinkList(QWidget* parent) : QListView(parent), delegate_(new LinkLineDelegate(this)) {
    setModel(&model_);
    setItemDelegate(delegate_);
    // The view takes one row's size for all rows, which keeps millions of rows cheap and gives
    // every row the delegate's single width.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // Each scroll measures the rows that have just come into view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LinkList::measureRowsInView);
}

void LinkList::appendLinks(LinkBlock&& links) {
    if (links.empty())
        return;
    // Measured before the move, while the block is still in hand.
    const int longest = widestOfLongest(links);
    model_.append(std::move(links));
    // Widened only after the model accepted the block; if append throws, the delegate is unchanged
    // too.
    delegate_->makeRoomFor(longest);
    // Lays the new rows out now, so that indexAt in measureRowsInView finds them.
    executeDelayedItemsLayout();
    measureRowsInView();
}

void LinkList::clear() {
    // An empty list is left alone, so views get no reset.
    if (model_.rowCount() == 0)
        return;
    model_.clear();
    // The width starts again from 0, so the next links set it afresh.
    delegate_->reset();
}

int LinkList::textWidth(const QString& text) const { return QFontMetrics(font()).horizontalAdvance(text); }

int LinkList::widestOfLongest(const LinkBlock& links) const {
    // The shortest of the longest links found so far is on top.
    using Entry = std::pair<std::size_t, std::size_t>;  // length, index
    // A min-heap of (byte length, index).
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> longest;
    for (std::size_t i = 0; i < links.size(); ++i) {
        longest.emplace(links.link(i).size(), i);
        // Keeps at most 64 entries by dropping the shortest when the 65th arrives. Length is in
        // bytes, so the longest in pixels can be missed.
        if (longest.size() > kMeasuredLinks)
            longest.pop();
    }
    int widest = 0;
    for (; !longest.empty(); longest.pop())
        widest = std::max(widest, textWidth(LinkListModel::shownTextOf(links.link(longest.top().second))));
    return widest;
}

void LinkList::measureRowsInView() {
    const QModelIndex top = indexAt(QPoint(0, 0));
    // No row at the top-left means the list is empty or not laid out yet.
    if (!top.isValid())
        return;
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    // When the viewport reaches past the last row, measuring runs to the end of the list.
    const int last = bottom.isValid() ? bottom.row() : model_.rowCount() - 1;
    int widest = 0;
    for (int row = top.row(); row <= last; ++row)
        widest = std::max(widest, textWidth(model_.shownText(row)));
    delegate_->makeRoomFor(widest);
}

QString LinkList::selectedText() const {
    std::vector<std::pair<int, int>> ranges;
    // Ranges come in the order they were selected and may overlap, hence the sort and next.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    std::string text;
    bool first = true;
    int next = 0;  // the first row not taken yet, should ranges overlap
    for (const auto& [top, bottom] : ranges) {
        // For example, ranges (2,5) and (4,7) give rows 2 to 5 and then 6 to 7, so each row is
        // taken once.
        for (int row = std::max(top, next); row <= bottom; ++row) {
            // No line break before the first link.
            if (!std::exchange(first, false))
                text += '\n';
            text += model_.link(row);
        }
        next = std::max(next, bottom + 1);
    }
    // The links are UTF-8 bytes, converted to a QString only once at the end.
    return QString::fromUtf8(text);
}

void LinkList::copySelection() const {
    const QString text = selectedText();
    // An empty selection leaves the clipboard unchanged.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LinkList::keyPressEvent(QKeyEvent* event) {
    // Handled here so that the whole links are copied; the key is not passed to the view.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QListView::keyPressEvent(event);
}

void LinkList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, &LinkList::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    // Disabled while nothing is selected, though the shortcut still shows.
    copy->setEnabled(selectionModel()->hasSelection());
    QAction* selectEverything = menu.addAction(QStringLiteral("Select &All"), this, &QAbstractItemView::selectAll);
    selectEverything->setShortcut(QKeySequence::SelectAll);
    // Select All is disabled when the list has no lines.
    selectEverything->setEnabled(count() > 0);
    menu.exec(event->globalPos());
}
