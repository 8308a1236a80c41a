#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs.h"
#include "page_links.h"
#include "ui_vorn.h"

class RepaintPacer;
class TForm1;

// The one main window; set before the window builds its controls.
extern TForm1* Form1;

// Where the background picture was pressed to start dragging the window.
extern bool IsDragging;
extern int MouseX;
extern int MouseY;

// The caption of the input box and of every message box of the main window.
inline const QString VornCaption = QStringLiteral("Vorn by Oxblen");

// The maker's page, opened by the link label.
inline const QString MakerPageAddress = QStringLiteral("https://oxblen.net/asp/musicsearch.asp?referral=vorn1");

class TForm1 : public QWidget, public Ui_TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Tests answer the dialogs in place of a person.
    void SetDialogs(std::unique_ptr<Dialogs> dialogs);
    // Tests lower how much one analysis may add to the list.
    void SetHarvestLimits(const HarvestLimits& limits);

    void FormCreate();
    void FetchMediaLinks();
    void DownloadFiles();

public slots:
    void btnURLClick();
    void btnRipClick();
    void btnClearClick();
    void btnQuitClick();
    void Image1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Label3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window tests drive OnDataReceived without a transfer and read the repaint interval.
    friend class WindowTest;

    // The download client's progress event: the file bar follows a declared length.
    void OnDataReceived(std::int64_t AContentLength, std::int64_t AReadCount);
    void SetCommandsEnabled(bool enabled);
    void FetchEveryLink(const std::string& SavePath);
    // The end of every run, also of one that an error ends: the commands come back, and a close
    // asked for during the run is carried out.
    void EndRun();
    void CloseWhenNoBoxIsOpen();

    std::unique_ptr<Dialogs> dialogs_;
    RepaintPacer* repaintPacer_ = nullptr;
    bool downloadUnderWay_ = false;
    bool closeAfterDownload_ = false;
    HarvestLimits harvestLimits_;
};
