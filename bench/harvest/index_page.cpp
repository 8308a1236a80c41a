/*
 * Builds a large, repeatable HTML directory index in memory. MakeIndexPage writes a fixed header,
 * then a body in which each line comes from an EntryWriter, and then a fixed footer. EntryWriter
 * appends straight into the caller's string and draws every name, date and size from one generator
 * with a fixed seed. Because of that, the same shape always yields the same bytes. MakeIndexPage
 * decides which body lines name audio files and which do not, and the writer chooses each line's
 * style from the index it is given.
 */
#include "index_page.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>

namespace vorn::bench {
namespace {

// Pool that every generated name draws its words from; each pick is random_() modulo 24.
constexpr std::array<std::string_view, 24> kWords = {
    "Midnight", "River",  "Echo",   "Velvet", "Static", "Harbour", "Lantern", "Orbit",
    "Paper",    "Canyon", "Signal", "Winter", "Copper", "Hollow",  "Meridian", "Drift",
    "Amber",    "Tide",   "Pilot",  "Garden", "Neon",   "Quarry",  "Summit",  "Fable",
};
// Multibyte UTF-8 names, which put non-ASCII bytes into the hrefs and shown names of style 8.
constexpr std::array<std::string_view, 4> kAccented = {"Caf\xc3\xa9", "Se\xc3\xb1or", "Stra\xc3\x9f" "e",
                                                       "N\xc3\xb8rd"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

class EntryWriter {
public:
    explicit EntryWriter(std::string& page) : page_(page) {}

    // One line naming a file whose name ends in an audio extension.
    void AudioLine(std::size_t k) {
        // ".mp3" fills three of the ten slots. Both this index and the switch below use k % 10, so
        // each style always gets the same extension: style 6 always ".wav", style 7 ".opus", style
        // 8 ".aac", style 9 ".ape", and the plain listings k % 10 = 0..5 get ".mp3", ".mp3",
        // ".flac", ".mp3", ".ogg" and ".m4a".
        static constexpr std::array<std::string_view, 10> kExtensions = {
            ".mp3", ".mp3", ".flac", ".mp3", ".ogg", ".m4a", ".wav", ".opus", ".aac", ".ape"};
        const std::string_view extension = kExtensions[k % kExtensions.size()];
        // Six of every ten audio lines are plain padded listings; the other four each test a
        // different way of writing the file's name.
        switch (k % 10) {
            case 6:  // an Apache table row
                TableRow("/icons/sound2.gif", "[SND]", TrackName(k) + std::string(extension), Size());
                break;
            case 7:  // a mirror's absolute link
                Padded("http://mirror.archive.test/pub/audio/" + Encoded(TrackName(k)) + std::string(extension),
                       TrackName(k) + std::string(extension), Size());
                break;
            case 8:  // a name with accented letters
                Padded(Encoded(TrackName(k)) + "%20" + std::string(kAccented[k % kAccented.size()]) +
                           std::string(extension),
                       TrackName(k) + " " + std::string(kAccented[k % kAccented.size()]) + std::string(extension),
                       Size());
                break;
            case 9:  // a comment that mentions a file, no link
                // Names the file inside an HTML comment with no href, so the line holds an audio
                // name but no link.
                page_ += "<!-- lossless master: " + TrackName(k) + std::string(extension) + " -->\n";
                break;
            default:
                Padded(Encoded(TrackName(k)) + std::string(extension), TrackName(k) + std::string(extension), Size());
        }
    }

    // One line that names no audio file.
    void OtherLine(std::size_t k) {
        // The style cycles over eight: cases 3, 5 and 7 write a blank line, a table separator and
        // a preformatted break, which carry no link. The rest link to a folder, a cover, an .nfo,
        // a .cue or a playlist.
        switch (k % 8) {
            case 0:
                Padded(Encoded(Words(2)) + "/", Words(2) + "/", "-");
                break;
            case 1:
                Padded("cover.jpg", "cover.jpg", Size());
                break;
            case 2:
                TableRow("/icons/text.gif", "[TXT]", Words(1) + ".nfo", Size());
                break;
            case 3:
                page_ += "\n";
                break;
            case 4:
                Padded(Encoded(Words(2)) + ".cue", Words(2) + ".cue", Size());
                break;
            case 5:
                page_ += "<tr><th colspan=\"5\"><hr></th></tr>\n";
                break;
            case 6:
                Padded("playlist.m3u", "playlist.m3u", Size());
                break;
            default:
                page_ += "</pre><hr><pre>\n";
        }
    }

private:
    // Joins `count` random words with single spaces; for example count 2 gives "Word Word". Each
    // call advances random_, so the same call made twice usually yields different words.
    std::string Words(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += ' ';
            text += kWords[random_() % kWords.size()];
        }
        return text;
    }

    // A track number from 01 to 20 (k % 20 + 1) followed by two words when k is a multiple of 3
    // and one word otherwise. For example, k = 3 gives "04" followed by two words.
    std::string TrackName(std::size_t k) {
        char number[8];
        std::snprintf(number, sizeof number, "%02zu", k % 20 + 1);
        return std::string(number) + " " + Words(k % 3 == 0 ? 2 : 1);
    }

    // Only spaces become "%20"; every other byte, including the multibyte letters, is copied
    // unchanged.
    static std::string Encoded(const std::string& name) {
        std::string encoded;
        for (char c : name) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
        return encoded;
    }

    std::string Date() {
        char date[32];
        // The day is drawn from 1 to 28, so it exists in every month.
        std::snprintf(date, sizeof date, "%02u-%s-20%02u %02u:%02u", unsigned(random_() % 28 + 1),
                      kMonths[random_() % 12].data(), unsigned(random_() % 20 + 5), unsigned(random_() % 24),
                      unsigned(random_() % 60));
        return date;
    }

    std::string Size() {
        char size[16];
        // Gives "1.0M" to "90.9M", at most five characters, so it always fits the 8-column field
        // below.
        std::snprintf(size, sizeof size, "%u.%uM", unsigned(random_() % 90 + 1), unsigned(random_() % 10));
        return size;
    }

    // The plain listing: the shown name padded to 40 columns, the date, the size right-aligned.
    void Padded(const std::string& href, const std::string& shown, const std::string& size) {
        page_ += "<a href=\"" + href + "\">" + shown + "</a>";
        // Counts bytes, not letters. A shown name of 12 bytes gets 28 spaces, and one of 40 bytes
        // or more gets exactly one.
        page_.append(shown.size() < 40 ? 40 - shown.size() : 1, ' ');
        page_ += Date();
        // Right-aligns the size in 8 columns: "12.3M" gets three spaces and a directory's "-" gets
        // seven.
        page_.append(size.size() < 8 ? 8 - size.size() : 1, ' ');
        page_ += size + "\n";
    }

    void TableRow(std::string_view icon, std::string_view alt, const std::string& name, const std::string& size) {
        page_ += "<tr><td valign=\"top\"><img src=\"" + std::string(icon) + "\" alt=\"" + std::string(alt) +
                 "\"></td><td><a href=\"" + Encoded(name) + "\">" + name + "</a></td><td align=\"right\">" +
                 Date() + "  </td><td align=\"right\">" + size + "</td></tr>\n";
    }

    // A reference into the caller's page; the writer must not outlive that string.
    std::string& page_;
    // Fixed seed: every run produces the same page, so timings from separate runs compare the same
    // input.
    std::mt19937 random_{20240611};
};

constexpr std::array<std::string_view, 6> kHeader = {
    "<html>",
    "<head><title>Index of /pub/audio/</title></head>",
    "<body>",
    "<h1>Index of /pub/audio/</h1><hr><pre><a href=\"../\">../</a>",
    "<table>",
    "<tr><th valign=\"top\"><img src=\"/icons/blank.gif\" alt=\"[ICO]\"></th><th>Name</th><th>Last modified</th>"
    "<th>Size</th><th>Description</th></tr>",
};
constexpr std::array<std::string_view, 3> kFooter = {"</table>", "</pre><hr></body>", "</html>"};

}  // namespace

std::string MakeIndexPage(const IndexPageShape& shape) {
    std::string page;
    // Reserves about 96 bytes a line up front; the default 400,000 lines come to about 38 MB.
    page.reserve(shape.lines * 96);
    for (std::string_view line : kHeader) (page += line) += '\n';
    EntryWriter writer(page);
    // The header has 6 lines and the footer 3, so shape.lines must be at least 9 or this unsigned
    // subtraction wraps.
    const std::size_t body = shape.lines - kHeader.size() - kFooter.size();
    std::size_t audio = 0;
    for (std::size_t i = 0; i < body; ++i) {
        // Spreads the audio lines evenly over the body.
        if ((i + 1) * shape.audioLines / body > audio) {
            writer.AudioLine(audio++);
        } else {
            // i - audio counts the non-audio lines so far, so OtherLine cycles through its eight
            // styles in order.
            writer.OtherLine(i - audio);
        }
    }
    for (std::string_view line : kFooter) (page += line) += '\n';
    return page;
}

}  // namespace vorn::bench
