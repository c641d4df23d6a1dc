// The designer host's cases (SceneDesigner.cpp): their ratios, and one table of
// them by drawing and size for a run's report.
#pragma once

#include <vector>

#include "BenchCommon.h"

namespace scene {

// The ratio, ours / QGV, of every host case in turns on each drawing and size.
std::vector<bench::TRatio> HostRatios();
// The same as one Markdown table: a row per case, a column per drawing and size,
// and the goal; cases filtered out show as a dash.
void PrintHostTable(const bench::TRatioReporter& rep);

}  // namespace scene
