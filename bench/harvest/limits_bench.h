#pragma once

namespace vorn::bench {

// The list filled to the limits of one analysis: 2,000,000 links of about 40 characters, and
// the pages that go beyond the limits, up to the page size limit. Prints time and memory.
void ReportListAtItsLimits();

}  // namespace vorn::bench
