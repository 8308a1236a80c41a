/*
 * Sets up and runs the program. Before the application object exists, it installs removal of an
 * unfinished download for normal exit and for ending signals. It then uses a named lock so that
 * only one instance runs. A second start, or a failure to make the lock, shows a warning and
 * returns 0. The first instance shows the window, runs the event loop and resets the lock before
 * the window is destroyed.
 */
#include <QMessageBox>

#include "unfinished_download_removal.h"
#include "vorn.h"
#include "vorn/instance_lock.h"
#include "vorn_application.h"
#include "writes_beyond_file_size_limit.h"

namespace {

void ShowAlreadyRunning() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Vorn v:1.0 is already running!"),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // Installed first, so that a signal that arrives during start-up already triggers the removal.
    removeUnfinishedDownloadOnEnd();
    failWritesBeyondFileSizeLimit();
    VornApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/vorn/icon.png")));
    application.setDesktopFileName(QStringLiteral("vorn"));

    vorn::InstanceLock::Opened MutexHandle = vorn::InstanceLock::CreateOrOpen("Vorn1Mutex");
    // The start is refused both when no lock came back and when the lock already existed.
    if (!MutexHandle.lock || MutexHandle.existed) {
        ShowAlreadyRunning();
        return 0;
    }

    application.setApplicationName(QStringLiteral("Vorn"));
    {
        TForm1 window;
        window.show();
        application.exec();
        // Reset inside the block, so the lock goes before the window's destructor runs at the
        // closing brace.
        MutexHandle.lock.reset();
    }
    return 0;
}
