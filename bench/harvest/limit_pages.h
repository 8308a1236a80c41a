#pragma once

#include <cstddef>
#include <string>

namespace vorn::bench {

// Pages that take the link list to its limits. Every line ends in "\n".

// `count` lines, each a link to "track-NNNNNNN.mp3": relative links of about 40 characters
// with a short address in front.
std::string ManyShortLinksPage(std::size_t count);

// As many lines "x.mp3" as fit in `bytes`: each names an audio file but holds no link, so it
// yields the typed address; the most links a page of that size can give.
std::string BareNamesPage(std::size_t bytes);

// `count` lines, each a link to a name of `nameLength` characters ending in ".mp3".
std::string LongNamesPage(std::size_t count, std::size_t nameLength);

// As many lines as fit in `bytes`, each a link to a name of `nameLength` bytes 0x80 ending in
// ".mp3". Read as windows-1252, each such byte is a euro sign, three bytes in UTF-8.
std::string EuroNamesPage(std::size_t bytes, std::size_t nameLength);

// One line of `bytes` bytes in all, one link to an audio file that fills it.
std::string OneLongLinePage(std::size_t bytes);

}  // namespace vorn::bench
