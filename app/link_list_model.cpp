/*
 * Keeps the appended blocks alongside the row of each block's first link. A row's block is found
 * by binary search over those first rows. append makes every allocation that can fail before views
 * hear of new rows, so an exception leaves the vectors and the row count unchanged. Shown text
 * stops at kShownBytes, backed off to a UTF-8 character boundary.
 */
#include "link_list_model.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Makes sure the next push_back cannot fail, so that what follows it cannot be left half done.
template <typename Vector>
void MakeRoomForOneMore(Vector& vector) {
    // Capacity doubles, with at least 8, only when full; if the reserve throws, nothing has
    // changed yet.
    if (vector.size() == vector.capacity())
        vector.reserve(std::max<std::size_t>(8, vector.capacity() * 2));
}

// A continuation byte has the form 10xxxxxx.
bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

LinkListModel::LinkListModel(QObject* parent) : QAbstractListModel(parent) {}

int LinkListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant LinkListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || role != Qt::DisplayRole)
        return {};
    return shownText(index.row());
}

void LinkListModel::append(LinkBlock&& links) {
    if (links.empty())
        return;
    // Written as max minus rows_, so the check itself cannot overflow int.
    if (links.size() > std::size_t(std::numeric_limits<int>::max() - rows_))
        throw std::length_error("The list cannot hold more links");
    // Both reserves come before beginInsertRows, so the push_backs after it do not reallocate.
    MakeRoomForOneMore(blocks_);
    MakeRoomForOneMore(firstRows_);
    const int added = int(links.size());
    beginInsertRows(QModelIndex(), rows_, rows_ + added - 1);
    firstRows_.push_back(rows_);
    blocks_.push_back(std::move(links));
    rows_ += added;
    endInsertRows();
}

void LinkListModel::clear() {
    beginResetModel();
    blocks_.clear();
    // Frees the vectors' memory, not only their elements.
    blocks_.shrink_to_fit();
    firstRows_.clear();
    firstRows_.shrink_to_fit();
    rows_ = 0;
    endResetModel();
}

std::string_view LinkListModel::link(int row) const {
    // upper_bound finds the first block starting after row, and the block before it holds the row.
    // First rows 0 and 10 with row 12 give block 1, link 2.
    const auto block = std::upper_bound(firstRows_.begin(), firstRows_.end(), row) - 1;
    return blocks_[std::size_t(block - firstRows_.begin())].link(std::size_t(row - *block));
}

QString LinkListModel::shownTextOf(std::string_view link) {
    if (link.size() <= kShownBytes)
        return QString::fromUtf8(link);
    std::size_t cut = kShownBytes;
    // Backs off to the lead byte of the character at the cut. If bytes 4094 to 4097 form one
    // character, cut becomes 4094. link[cut] exists because the link is longer than kShownBytes.
    while (cut > 0 && IsContinuationByte(link[cut]))
        --cut;
    return QString::fromUtf8(link.substr(0, cut));
}
