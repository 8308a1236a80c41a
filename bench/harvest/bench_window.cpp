/*
 * Drives the real main window for the harvest benchmarks: OpenWindow shows a TForm1 whose input
 * box is answered with the given address, Analyse clicks the analysis button, and MeasureAnalysis
 * times that click and measures resident memory from its start, peak and kept.
 */
#include "bench_window.h"

#include <QApplication>

#include "bench_timing.h"
#include "process_memory.h"

namespace vorn::bench {

OpenedWindow OpenWindow(const QString& address) {
    auto window = std::make_unique<TForm1>();
    auto dialogs = std::make_unique<FakeDialogs>();
    // Taken before the move, so that the caller can still reach the dialogs that the window now
    // owns.
    FakeDialogs* answering = dialogs.get();
    dialogs->inputAnswers = {address};
    window->SetDialogs(std::move(dialogs));
    window->show();
    QApplication::processEvents();
    return {std::move(window), answering};
}

void Analyse(TForm1& window) {
    window.btnURL->click();
    QApplication::processEvents();
}

AnalysisCost MeasureAnalysis(TForm1& window) {
    ReturnFreedMemory();
    ResetPeakResident();
    const auto start = std::int64_t(ResidentBytes());
    AnalysisCost cost;
    cost.seconds = SecondsOf([&] { Analyse(window); });
    cost.peakBytes = std::int64_t(PeakResidentBytes()) - start;
    ReturnFreedMemory();
    cost.keptBytes = std::int64_t(ResidentBytes()) - start;
    return cost;
}

}  // namespace vorn::bench
