#pragma once

#include <cstddef>
#include <string>

namespace vorn::bench {

// A generated directory index of a large audio archive: header lines, then blocks of entries
// in the styles real servers write (padded plain listings, table rows, absolute mirror links,
// names with accented letters, comments that mention a file), and a closing footer.
struct IndexPageShape {
    std::size_t lines = 400'000;   // every line ends in "\n"
    std::size_t audioLines = 200'000;  // lines that name one of the audio extensions
};

std::string MakeIndexPage(const IndexPageShape& shape);

}  // namespace vorn::bench
