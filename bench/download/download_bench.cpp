// Downloads one link into a file with DownloadClient, handling every progress event as the
// window does: a shown progress bar set to the percentage, then the pending events processed.
// Run by run.sh; it prints one line of figures and asserts nothing.
//
//   vorn_download_bench [--no-events] <link> <path>
//
// --no-events leaves out the progress handling, to show its share of the time.

#include <QApplication>
#include <QCoreApplication>
#include <QProgressBar>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "vorn/download_client.h"

namespace {

// VmHWM of /proc/self/status in KiB; 0 where it cannot be read.
std::uint64_t PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6));
    }
    return 0;
}

std::int64_t FileSize(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

int Usage() {
    std::fprintf(stderr, "usage: vorn_download_bench [--no-events] <link> <path>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool events = true;
    int first = 1;
    if (argc > 1 && std::string_view(argv[1]) == "--no-events") {
        events = false;
        ++first;
    }
    if (argc - first != 2) return Usage();
    const std::string link = argv[first];
    const std::string path = argv[first + 1];

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // The window's track bar: 0 to 100, no text, the window's size.
    QProgressBar pbTrack;
    pbTrack.setRange(0, 100);
    pbTrack.setTextVisible(false);
    pbTrack.resize(872, 25);
    pbTrack.show();
    pbTrack.setValue(0);
    QCoreApplication::processEvents();

    vorn::DownloadClient client;
    if (events) {
        client.OnDataReceived = [&pbTrack](std::int64_t contentLength, std::int64_t readCount) {
            if (contentLength > 0) pbTrack.setValue(static_cast<int>(readCount * 100 / contentLength));
            QCoreApplication::processEvents();
        };
    }

    const auto start = std::chrono::steady_clock::now();
    try {
        client.Get(link, path);
    } catch (const vorn::FetchError& error) {
        std::fprintf(stderr, "Failed to download %s: %s\n", link.c_str(), error.what());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::int64_t bytes = FileSize(path);
    std::printf("bytes %lld seconds %.3f MB/s %.1f peak_rss_kib %llu bar %d\n", static_cast<long long>(bytes),
                seconds, static_cast<double>(bytes) / seconds / 1e6,
                static_cast<unsigned long long>(PeakResidentKiB()), pbTrack.value());
    return 0;
}
