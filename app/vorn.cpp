#include "vorn.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QShowEvent>
#include <string>

#include "desktop_centre.h"
#include "repaint_pacer.h"
#include "vorn/download_client.h"
#include "vorn/link_scan.h"
#include "vorn/page_client.h"
#include "vorn/target_path.h"
#include "vorn/text.h"

TForm1* Form1 = nullptr;

bool IsDragging = false;
int MouseX = 0;
int MouseY = 0;

namespace {

std::string ToBytes(const QString& text) { return text.toUtf8().toStdString(); }
QString FromBytes(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), dialogs_(std::make_unique<QtDialogs>(this)) {
    Form1 = this;
    // The pictures live in this static library; make sure the linker keeps them.
    Q_INIT_RESOURCE(vorn);
    setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(930, 550);
    Label3->adjustSize();
    Label4->adjustSize();
    Label2->adjustSize();
    Label1->adjustSize();
    // The bars paint the picture behind them themselves: a change of a bar then repaints
    // only the bar.
    pbTrack->setBackdrop(Image1);
    pbDir->setBackdrop(Image1);
    FormCreate();
    move(DesktopCentreFor(size()));
    // A run changes the bars and the track label thousands of times a second; the screen
    // shows one picture per refresh, so the window paints no more often than that.
    new RepaintPacer(this, RepaintPacer::FrameOf(this));
}

TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::SetDialogs(std::unique_ptr<Dialogs> dialogs) { dialogs_ = std::move(dialogs); }

void TForm1::FormCreate() {
    // The layout is kept in pixels at every screen density: Qt's scaling is switched off
    // before the application starts, so nothing here needs rescaling.
}

void TForm1::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        move(DesktopCentreFor(size()));
    QWidget::showEvent(event);
}

// ---- Link harvesting -------------------------------------------------------------------

void TForm1::btnURLClick() { FetchMediaLinks(); }

void TForm1::FetchMediaLinks() {
    const QString answer = dialogs_->InputBox(VornCaption, QStringLiteral("Please enter media URL"), QString());
    if (answer.isEmpty())
        return;

    WaitCursor hourglass;
    const std::string url = vorn::ReplaceAll(ToBytes(answer), "&amp;", "&");
    QStringList found;
    QString failure;
    try {
        vorn::PageClient IdHTTP;
        const std::string Response = IdHTTP.Get(vorn::ReplaceAll(url, "https://", "http://"));
        vorn::ScanPage(Response, url, [&found](std::string link) { found.append(FromBytes(link)); });
    } catch (const vorn::HttpProtocolError& error) {
        failure = QStringLiteral("HTTP Error: ") + FromBytes(error.what());
    } catch (const std::exception& error) {
        failure = QStringLiteral("An unexpected error occurred: ") + FromBytes(error.what());
    }
    // Nothing is painted while an analysis runs, so the links enter the list in one step; those
    // found before a failure stay in it.
    Memo1->appendLines(found);
    if (!failure.isEmpty())
        dialogs_->MessageDlg(VornCaption, failure, QMessageBox::Critical);
}

// ---- Download run ----------------------------------------------------------------------

void TForm1::btnRipClick() { DownloadFiles(); }

void TForm1::SetCommandsEnabled(bool enabled) {
    btnURL->setEnabled(enabled);
    btnClear->setEnabled(enabled);
    btnRip->setEnabled(enabled);
    btnQuit->setEnabled(enabled);
}

void TForm1::DownloadFiles() {
    const std::optional<QString> chosen = dialogs_->SelectDirectory(QStringLiteral("Select Download Folder"));
    if (!chosen)
        return;

    SetCommandsEnabled(false);
    const std::string SavePath = ToBytes(*chosen);
    const QStringList links = Memo1->lines();
    const int TotalFiles = int(links.size());
    pbDir->setMaximum(TotalFiles);
    pbDir->setValue(0);

    {
        vorn::DownloadClient HttpClient;
        HttpClient.OnDataReceived = [this](std::int64_t length, std::int64_t count) { OnDataReceived(length, count); };
        for (int k = 0; k < TotalFiles; ++k) {
            const std::string FileURL = vorn::ReplaceAll(ToBytes(links[k]), "https://", "http://");
            try {
                const std::string FileName = vorn::BuildTargetPath(SavePath, FileURL);
                trkLabel->setText(QStringLiteral("Current Track: ") + FromBytes(FileName));
                pbTrack->setValue(0);
                HttpClient.Get(FileURL, FileName);
            } catch (const std::exception& error) {
                dialogs_->MessageDlg(VornCaption,
                                     QStringLiteral("Failed to download ") + FromBytes(FileURL) +
                                         QStringLiteral(": ") + FromBytes(error.what()),
                                     QMessageBox::Critical);
            }
            pbDir->setValue(k + 1);
            QCoreApplication::processEvents();
        }
    }

    dialogs_->MessageDlg(VornCaption, QStringLiteral("Download complete!"), QMessageBox::Information);
    pbTrack->setValue(0);
    pbDir->setValue(0);
    trkLabel->setText(QStringLiteral("Current Track:"));
    SetCommandsEnabled(true);
}

void TForm1::OnDataReceived(std::int64_t AContentLength, std::int64_t AReadCount) {
    if (AContentLength > 0)
        pbTrack->setValue(static_cast<int>(AReadCount * 100 / AContentLength));
    QCoreApplication::processEvents();
}

// ---- Small commands --------------------------------------------------------------------

void TForm1::btnClearClick() { Memo1->clear(); }

void TForm1::btnQuitClick() {
    // Queued, so that the events already waiting are handled before the loop ends.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TForm1::Label3Click() { dialogs_->OpenAddress(MakerPageAddress); }

// ---- Dragging by the picture -----------------------------------------------------------

void TForm1::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    IsDragging = true;
    MouseX = X;
    MouseY = Y;
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int X, int Y) {
    if (!IsDragging)
        return;
    Form1->move(X - MouseX + Form1->x(), Form1->y());
    Form1->move(Form1->x(), Y - MouseY + Form1->y());
}

void TForm1::Image1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { IsDragging = false; }
