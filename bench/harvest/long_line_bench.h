#pragma once

namespace vorn::bench {

// A page that is one 100 MB line: how long its analysis takes, and how soon the window answers
// clicks, scrolls and repaints with that line in the list. Prints the times.
void ReportOneLongLine();

}  // namespace vorn::bench
