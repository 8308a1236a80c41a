#pragma once

#include <QAbstractListModel>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "link_block.h"

// The links of the list, one per row, kept as the blocks in which they were appended. A link
// becomes text only when a row is drawn, measured or copied. A row shows at most the first
// kShownBytes of its link, so that no row costs more to draw than that; link() gives the
// whole link. Like the blocks, the model takes its memory from the default memory resource.
class LinkListModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr std::size_t kShownBytes = 4096;

    explicit LinkListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Adds the links after those already here, without copying either. On an error, running
    // out of memory included, the model is as it was.
    void append(LinkBlock&& links);
    void clear();

    std::string_view link(int row) const;
    QString shownText(int row) const { return shownTextOf(link(row)); }

    // What a row shows of `link`: its first kShownBytes, cut before a character that would not fit whole.
    static QString shownTextOf(std::string_view link);

private:
    std::pmr::vector<LinkBlock> blocks_;
    std::pmr::vector<int> firstRows_;  // the row of each block's first link
    int rows_ = 0;
};
