// Downloads every link of a list through the real main window: a shown TForm1 whose folder
// dialog is answered with <folder>, its link list filled with the list's lines, and
// DownloadFiles() called as "Rip !" does. Runs on the X server of $DISPLAY when there is one,
// on Qt's offscreen platform otherwise. Run by small_files.sh; it prints one line of figures
// and asserts nothing.
//
//   vorn_small_files_bench [--shots <prefix> | --bare] <list> <folder>
//
// --shots saves the screen as <prefix>-N.png whenever the run shows a message box (a failed
// link, "Download complete!"), while the window stands still at a known state.
// --bare fetches the list with DownloadClient alone, no window and no progress handling, to
// show what the transfers themselves cost.

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fake_dialogs.h"
#include "link_list_lines.h"
#include "vorn.h"
#include "vorn/download_client.h"
#include "vorn/target_path.h"
#include "vorn_application.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vorn_small_files_bench [--shots <prefix> | --bare] <list> <folder>\n");
    return 2;
}

QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Handles events until the window's first paint has reached the screen.
void WaitUntilShown(QWidget& window) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
           std::chrono::steady_clock::now() < give_up) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QApplication::processEvents();
}

void PrintFigures(std::size_t links, int failed, double seconds, const char* how) {
    std::printf("links %zu failed %d seconds %.3f ms_per_link %.3f platform %s\n", links, failed, seconds,
                links == 0 ? 0.0 : seconds * 1000 / double(links), how);
}

// The transfers alone: the same client, the same target paths, nothing else.
int FetchBare(const char* listPath, const std::string& folder) {
    std::ifstream list(listPath);
    std::vector<std::string> links;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty()) links.push_back(line);
    }
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        vorn::DownloadClient client;
        for (const std::string& link : links) {
            try {
                client.Get(link, vorn::BuildTargetPath(folder, link));
            } catch (const std::exception& error) {
                ++failed;
                std::fprintf(stderr, "Failed to download %s: %s\n", link.c_str(), error.what());
            }
        }
    }
    PrintFigures(links.size(), failed, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 "none");
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QString shots;
    int first = 1;
    if (argc > 2 && std::string_view(argv[1]) == "--shots") {
        shots = QString::fromLocal8Bit(argv[2]);
        first += 2;
    }
    const bool bare = argc > 1 && std::string_view(argv[1]) == "--bare";
    if (bare) ++first;
    if (argc - first != 2) return Usage();
    if (bare) return FetchBare(argv[first], argv[first + 1]);

    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    else qputenv("QT_QPA_PLATFORM", "xcb");
    VornApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Vorn"));

    const QStringList links = ReadLines(QString::fromLocal8Bit(argv[first]));
    TForm1 window;
    auto dialogs = std::make_unique<FakeDialogs>();
    dialogs->folderAnswers = {QString::fromLocal8Bit(argv[first + 1])};
    int failed = 0, shot = 0;
    dialogs->onMessage = [&](const FakeDialogs::Message& message) {
        if (message.icon == QMessageBox::Critical) {
            ++failed;
            std::fprintf(stderr, "%s\n", qPrintable(message.text));
        }
        if (!shots.isEmpty()) {
            // A real message box handles events while it is open; so the window gets to
            // paint what it held back before the screen is taken.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (std::chrono::steady_clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 10);
            const QString path = QStringLiteral("%1-%2.png").arg(shots).arg(++shot);
            QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        }
    };
    window.SetDialogs(std::move(dialogs));
    AppendLines(*window.Memo1, links);
    window.show();
    WaitUntilShown(window);

    const auto start = std::chrono::steady_clock::now();
    window.DownloadFiles();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    PrintFigures(std::size_t(links.size()), failed, seconds, qPrintable(QGuiApplication::platformName()));
    return failed == 0 ? 0 : 1;
}
