#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdint>
#include <memory>

#include "fake_dialogs.h"
#include "link_list_lines.h"
#include "repaint_pacer.h"
#include "scripted_server.h"
#include "temp_dir.h"
#include "vorn.h"

using vorn::test::ScriptedServer;
using vorn::test::TempDir;

// A fresh main window whose dialogs are answered by the test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        IsDragging = false;
        MouseX = MouseY = 0;
        window = std::make_unique<TForm1>();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window->SetDialogs(std::move(fake));
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override { window.reset(); }

    QStringList ListLines() const {
        return LinesOf(*window->Memo1);
    }

    // The download client's progress report, as a transfer makes it.
    void ReportProgress(std::int64_t contentLength, std::int64_t readCount) {
        window->OnDataReceived(contentLength, readCount);
    }

    // The shortest time the window now leaves between two paints.
    std::chrono::milliseconds RepaintInterval() const { return window->repaintPacer_->interval(); }

    std::unique_ptr<TForm1> window;
    FakeDialogs* dialogs = nullptr;
};
