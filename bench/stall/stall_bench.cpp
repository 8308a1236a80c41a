// How the window answers while a download stalls. A local server sends the head and the first
// 1,000 bytes of a file, then nothing until the benchmark lets it go on. Meanwhile a second
// thread walks the window as a screen reader does: it asks the accessibility layer of every
// control for its role, name and value, one question at a time, each a call into the window's
// thread that waits for the answer (as a question over the accessibility bus does). It prints:
//
//   - the walk's time with the window idle and during the stall (median of the walks);
//   - the processor time and the wake-ups (voluntary context switches) of the whole process
//     during 3 seconds of the stall, with no walk.
//
// Runs on the X server of $DISPLAY when there is one, on Qt's offscreen platform otherwise.
// Asserts nothing.
//
//   vorn_stall_bench [walks]      (5 walks each; the stall must stay under the 30 s idle limit)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_dialogs.h"
#include "link_list_lines.h"
#include "vorn.h"
#include "vorn_application.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A one-shot flag that one thread raises and another waits for.
class Signal {
public:
    void Raise() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// Serves one file of 100,000 bytes on 127.0.0.1: its first 1,000 bytes, then, once `goOn` is
// raised, the rest. Raises `stalled` in between.
class StallingServer {
public:
    StallingServer(Signal& stalled, Signal& goOn) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("listen");
            std::exit(1);
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, &stalled, &goOn] { Serve(stalled, goOn); });
    }
    ~StallingServer() {
        thread_.join();
        ::close(listener_);
    }
    std::string Link() const { return "http://127.0.0.1:" + std::to_string(port_) + "/stalled.mp3"; }

private:
    void Serve(Signal& stalled, Signal& goOn) {
        const int client = ::accept(listener_, nullptr, nullptr);
        char request[4096];
        [[maybe_unused]] const auto received = ::recv(client, request, sizeof request, 0);
        const std::string body(100'000, 'b');
        Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + body.substr(0, 1000));
        stalled.Raise();
        goOn.Wait();
        Send(client, body.substr(1000));
        ::close(client);
    }
    static void Send(int client, const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Runs `question` in the window's thread and waits for it, as a call over the bus does.
template <typename Question>
void Ask(Question question) {
    QMetaObject::invokeMethod(qApp, question, Qt::BlockingQueuedConnection);
}

// One walk over the window's accessible controls; returns its seconds and counts the questions.
double Walk(QWidget& window, int& questions) {
    questions = 0;
    const auto start = Clock::now();
    std::vector<QAccessibleInterface*> pending;
    Ask([&] { pending.push_back(QAccessible::queryAccessibleInterface(&window)); });
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        int children = 0;
        Ask([&] { children = node->childCount(); });
        Ask([&] { [[maybe_unused]] const auto role = node->role(); });
        Ask([&] { [[maybe_unused]] const auto name = node->text(QAccessible::Name); });
        Ask([&] { [[maybe_unused]] const auto value = node->text(QAccessible::Value); });
        questions += 4;
        for (int i = 0; i < children; ++i) Ask([&] { pending.push_back(node->child(i)); });
        questions += children;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Usage {
    double processorSeconds;
    long wakeUps;
};

Usage ProcessUsage() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

}  // namespace

int main(int argc, char** argv) {
    const int walks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    VornApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Vorn"));

    Signal stalled, goOn;
    StallingServer server(stalled, goOn);
    QTemporaryDir folder;
    TForm1 window;
    auto dialogs = std::make_unique<FakeDialogs>();
    dialogs->folderAnswers = {folder.path()};
    dialogs->onMessage = [](const FakeDialogs::Message& message) {
        if (message.icon == QMessageBox::Critical) std::fprintf(stderr, "%s\n", qPrintable(message.text));
    };
    window.SetDialogs(std::move(dialogs));
    AppendLines(*window.Memo1, {QString::fromStdString(server.Link())});
    window.show();

    std::vector<double> idle, stalling;
    int questions = 0;
    Usage before{}, after{};
    std::thread reader([&] {
        std::this_thread::sleep_for(500ms);  // the window is shown and painted
        for (int i = 0; i < walks; ++i) idle.push_back(Walk(window, questions));
        QMetaObject::invokeMethod(&window, &TForm1::DownloadFiles, Qt::QueuedConnection);
        stalled.Wait();
        std::this_thread::sleep_for(200ms);
        for (int i = 0; i < walks; ++i) stalling.push_back(Walk(window, questions));
        before = ProcessUsage();
        std::this_thread::sleep_for(3s);
        after = ProcessUsage();
        goOn.Raise();
        // The loop ends once the run has: a quit asked for during it waits for its end.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    application.exec();
    reader.join();

    std::printf("platform %s, %d questions a walk, %d walks each\n", qPrintable(QGuiApplication::platformName()),
                questions, walks);
    const auto print = [](const char* what, const std::vector<double>& seconds) {
        std::printf("walk %-12s %8.2f ms (median; %.2f to %.2f)\n", what, Median(seconds) * 1000,
                    *std::min_element(seconds.begin(), seconds.end()) * 1000,
                    *std::max_element(seconds.begin(), seconds.end()) * 1000);
    };
    print("idle", idle);
    print("during stall", stalling);
    std::printf("3 s of stall: processor %.4f s, %ld wake-ups\n", after.processorSeconds - before.processorSeconds,
                after.wakeUps - before.wakeUps);
    return 0;
}
