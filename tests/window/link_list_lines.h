#pragma once

#include <QByteArray>
#include <QStringList>
#include <string_view>
#include <utility>

#include "link_block.h"
#include "link_list.h"

// The link list filled and read as lines of text, for the tests and the benchmarks.

// Adds `lines` after the links of `list` as the window adds a page's links: in one block.
inline void AppendLines(LinkList& list, const QStringList& lines) {
    LinkBlock links;
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8();
        links.append(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
    list.appendLinks(std::move(links));
}

// Every link of `list` whole, in list order.
inline QStringList LinesOf(const LinkList& list) {
    QStringList lines;
    lines.reserve(list.count());
    for (int row = 0; row < list.count(); ++row) {
        const std::string_view link = list.link(row);
        lines << QString::fromUtf8(link.data(), qsizetype(link.size()));
    }
    return lines;
}
