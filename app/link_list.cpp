#include "link_list.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "link_line_delegate.h"

LinkList::LinkList(QWidget* parent) : QListView(parent), delegate_(new LinkLineDelegate(this)) {
    setModel(&model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
}

void LinkList::appendLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    delegate_->measureLongest(lines, font());
    // One reset of the model is far cheaper than inserting hundreds of thousands of rows.
    model_.setStringList(model_.stringList() + lines);
}

void LinkList::clear() {
    if (model_.rowCount() == 0)
        return;
    model_.setStringList({});
    delegate_->reset();
}

QString LinkList::selectedText() const {
    QModelIndexList selected = selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList text;
    for (const QModelIndex& index : selected)
        text << index.data().toString();
    return text.join(u'\n');
}

void LinkList::copySelection() const {
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LinkList::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QListView::keyPressEvent(event);
}

void LinkList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), this, &LinkList::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    QAction* selectEverything = menu.addAction(tr("Select &All"), this, &QAbstractItemView::selectAll);
    selectEverything->setShortcut(QKeySequence::SelectAll);
    selectEverything->setEnabled(count() > 0);
    menu.exec(event->globalPos());
}
