#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// Draws the lines of the link list, all of one height. Measuring every line's width would cost
// more than filling the list, so the width of the list's content is taken from its longest
// lines and widened whenever a wider line is drawn.
class LinkLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit LinkLineDelegate(QObject* parent = nullptr);

    // Takes the width of the widest of `lines`' longest lines into account.
    void measureLongest(const QStringList& lines, const QFont& font);
    void reset() { contentWidth_ = 0; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int lineWidth(const QString& line, const QFont& font) const;

    mutable int contentWidth_ = 0;
};
