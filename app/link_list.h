#pragma once

#include <QListView>

#include "link_block.h"
#include "link_list_model.h"

class LinkLineDelegate;

// The read-only list of links, one per line. The person can scroll it, select lines and copy
// them whole (Ctrl+C or the context menu), but not change them. The links are kept compactly
// and only the lines in view are laid out, so a list of millions of links fills at once; a line
// longer than LinkListModel::kShownBytes shows only its beginning, but is copied whole.
class LinkList : public QListView {
    Q_OBJECT

public:
    explicit LinkList(QWidget* parent = nullptr);

    // Adds the links after those in the list. On an error, running out of memory included, the
    // list is as it was.
    void appendLinks(LinkBlock&& links);
    // The link of one line, as UTF-8, valid until the list changes.
    std::string_view link(int row) const { return model_.link(row); }
    int count() const { return model_.rowCount(); }
    void clear();

    // The selected lines in list order, joined by line breaks.
    QString selectedText() const;
    void copySelection() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    // Lets the lines be as wide as the widest line in view.
    void measureRowsInView();

private:
    int textWidth(const QString& text) const;
    // The width of the widest of the block's longest links, so that the scroll range reaches
    // them before they are scrolled into view.
    int widestOfLongest(const LinkBlock& links) const;

    LinkListModel model_;
    LinkLineDelegate* delegate_;
};
