#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "fake_dialogs.h"
#include "vorn.h"

namespace vorn::bench {

// A main window as the person sees it, its input box answered with `address`.
struct OpenedWindow {
    std::unique_ptr<TForm1> window;
    FakeDialogs* dialogs;
};
OpenedWindow OpenWindow(const QString& address);

// Everything the window does for one click of "Analyse URL", including the paint that shows the list.
void Analyse(TForm1& window);

// What one analysis cost: its time, the highest resident memory it added while it ran, and the
// resident memory it left behind.
struct AnalysisCost {
    double seconds = 0;
    std::int64_t peakBytes = 0;
    std::int64_t keptBytes = 0;
};
AnalysisCost MeasureAnalysis(TForm1& window);

}  // namespace vorn::bench
