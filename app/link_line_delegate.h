#pragma once

#include <QStyledItemDelegate>

// Draws the lines of the link list, all of one height and one width. Measuring every line would
// cost more than filling the list, so the list tells the delegate how wide the lines it measured
// are, and every line takes the width of the widest of them.
class LinkLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit LinkLineDelegate(QObject* parent = nullptr);

    // Widens the lines to hold text of `textWidth` pixels when they are narrower.
    void makeRoomFor(int textWidth);
    void reset() { contentWidth_ = 0; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int contentWidth_ = 0;
};
