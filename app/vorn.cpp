#include "vorn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QScopeGuard>
#include <QShowEvent>
#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <utility>

#include "desktop_centre.h"
#include "event_loop_wait.h"
#include "repaint_pacer.h"
#include "vorn/download_client.h"
#include "vorn/page_client.h"
#include "vorn/target_path.h"
#include "vorn/text.h"

TForm1* Form1 = nullptr;

bool IsDragging = false;
int MouseX = 0;
int MouseY = 0;

namespace {

// A link or a path is shown with at most this many characters; the rest becomes "…".
constexpr qsizetype kShownCharacters = 1000;

// The longest a run lets the window wait between two paints: thirty a second.
constexpr std::chrono::milliseconds kRunRepaintInterval(33);

// `text` cut after kShownCharacters characters (code points, so no pair of surrogates is split).
QString Abbreviated(const QString& text) {
    qsizetype end = 0;
    for (qsizetype shown = 0; shown < kShownCharacters && end < text.size(); ++shown)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    return end == text.size() ? text : text.left(end) + QChar(0x2026);
}

// An error's text with every stretch that no double quote interrupts abbreviated: the link,
// path or name that an error quotes is the only part of it that can be long, and the words
// around it stay whole.
QString WithQuotedPartsAbbreviated(const QString& text) {
    QStringList parts = text.split(u'"');
    for (QString& part : parts)
        part = Abbreviated(part);
    return parts.join(u'"');
}

// A point size grows with the font density that the screen reports (Xft.dpi, QT_FONT_DPI),
// while the controls keep their pixels; the size that it has at 96 dpi keeps each text inside
// its control.
void KeepTextSizeInPixels(QWidget* control) {
    QFont font = control->font();
    if (font.pointSizeF() <= 0)
        return;
    font.setPixelSize(qRound(font.pointSizeF() * 96 / 72));
    control->setFont(font);
}

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Fetches the page at the typed address and returns its links; the page's text is gone by then.
LinkBlock FetchLinks(const std::string& url, const HarvestLimits& limits) {
    vorn::PageClient IdHTTP;
    const std::string Response = IdHTTP.Get(vorn::ReplaceAll(url, "https://", "http://"));
    return collectPageLinks(Response, url, limits);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), dialogs_(std::make_unique<QtDialogs>(this)) {
    Form1 = this;
    // The pictures live in this static library; make sure the linker keeps them.
    Q_INIT_RESOURCE(vorn);
    setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(930, 550);
    FormCreate();
    Label3->adjustSize();
    Label4->adjustSize();
    Label2->adjustSize();
    Label1->adjustSize();
    // The bars paint the picture behind them themselves: a change of a bar then repaints
    // only the bar.
    pbTrack->setBackdrop(Image1);
    pbDir->setBackdrop(Image1);
    // A label of fixed size asks for no new layout when its text changes, once per link.
    trkLabel->setFixedSize(trkLabel->size());
    move(desktopCentreFor(size()));
    // The screen shows one picture per refresh, so the window paints no more often than that.
    repaintPacer_ = new RepaintPacer(this, RepaintPacer::frameOf(this));
}

TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::SetDialogs(std::unique_ptr<Dialogs> dialogs) { dialogs_ = std::move(dialogs); }

void TForm1::SetHarvestLimits(const HarvestLimits& limits) { harvestLimits_ = limits; }

void TForm1::FormCreate() {
    // The layout is kept in pixels at every screen density: Qt's scaling is switched off
    // before the application starts, and the texts are sized in pixels here.
    KeepTextSizeInPixels(this);
    for (QWidget* control : findChildren<QWidget*>())
        KeepTextSizeInPixels(control);
}

void TForm1::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        move(desktopCentreFor(size()));
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing would end the event loop, and with it every box the run has still to show: the
    // run goes on to its end with the window on screen, and the close follows it.
    if (downloadUnderWay_) {
        closeAfterDownload_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ---- Link harvesting -------------------------------------------------------------------

void TForm1::btnURLClick() { FetchMediaLinks(); }

void TForm1::FetchMediaLinks() {
    const QString answer = dialogs_->InputBox(VornCaption, QStringLiteral("Please enter media URL"), QString());
    if (answer.isEmpty())
        return;

    // The window handles no events until the analysis has ended: without a compositor, the
    // box's picture would stay over the window for the whole fetch.
    repaintPacer_->repaintNow();
    WaitCursor hourglass;
    const std::string url = vorn::ReplaceAll(answer.toStdString(), "&amp;", "&");
    QString failure;
    try {
        LinkBlock found = FetchLinks(url, harvestLimits_);
        // Nothing is painted while an analysis runs, so the links enter the list in one step.
        Memo1->appendLinks(std::move(found));
    } catch (const vorn::HttpStatusError& error) {
        failure = QStringLiteral("HTTP Error: ") + QString::fromUtf8(error.what());
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("An unexpected error occurred: There is not enough memory for this page");
    } catch (const std::exception& error) {
        failure = QStringLiteral("An unexpected error occurred: ") + QString::fromUtf8(error.what());
    }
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
    downloadUnderWay_ = true;
    // Whichever way the run leaves, an error included, the window can be used and closed again.
    const auto runEnds = qScopeGuard([this] { EndRun(); });
    FetchEveryLink(chosen->toStdString());

    dialogs_->MessageDlg(VornCaption, QStringLiteral("Download complete!"), QMessageBox::Information);
    pbTrack->setValue(0);
    pbDir->setValue(0);
    trkLabel->setText(QStringLiteral("Current Track:"));
}

void TForm1::FetchEveryLink(const std::string& SavePath) {
    // A run changes the bars and the track label thousands of times a second. Thirty pictures
    // a second show that smoothly, and every paint is time that the transfers wait.
    const auto frame = repaintPacer_->interval();
    repaintPacer_->setInterval(std::max(frame, kRunRepaintInterval));
    const auto pacedAsBefore = qScopeGuard([this, frame] { repaintPacer_->setInterval(frame); });
    // The buttons stay disabled during the run, so the list cannot change under it.
    const int TotalFiles = Memo1->count();
    pbDir->setMaximum(TotalFiles);
    pbDir->setValue(0);

    vorn::DownloadClient HttpClient;
    HttpClient.OnDataReceived = [this](std::int64_t length, std::int64_t count) { OnDataReceived(length, count); };
    // A server that stalls must not freeze the window until the idle limit.
    HttpClient.OnWaiting = waitInEventLoop;
    for (int k = 0; k < TotalFiles; ++k) {
        const std::string FileURL = vorn::ReplaceAll(std::string(Memo1->link(k)), "https://", "http://");
        try {
            const std::string FileName = vorn::BuildTargetPath(SavePath, FileURL);
            trkLabel->setText(QStringLiteral("Current Track: ") + Abbreviated(QString::fromUtf8(FileName)));
            pbTrack->setValue(0);
            HttpClient.Get(FileURL, FileName);
        } catch (const std::exception& error) {
            dialogs_->MessageDlg(VornCaption,
                                 QStringLiteral("Failed to download ") + Abbreviated(QString::fromUtf8(FileURL)) +
                                     QStringLiteral(": ") + WithQuotedPartsAbbreviated(QString::fromUtf8(error.what())),
                                 QMessageBox::Critical);
        }
        pbDir->setValue(k + 1);
        QCoreApplication::processEvents();
    }
}

void TForm1::EndRun() {
    SetCommandsEnabled(true);
    downloadUnderWay_ = false;
    if (std::exchange(closeAfterDownload_, false))
        QMetaObject::invokeMethod(this, &TForm1::CloseWhenNoBoxIsOpen, Qt::QueuedConnection);
}

// An error that ends a run is reported in a box after the run has left; a close asked for during
// the run waits for that box.
void TForm1::CloseWhenNoBoxIsOpen() {
    if (QWidget* box = QApplication::activeModalWidget()) {
        connect(box, &QObject::destroyed, this, &TForm1::CloseWhenNoBoxIsOpen, Qt::QueuedConnection);
        return;
    }
    close();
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
