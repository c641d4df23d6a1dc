// The library that ships with the link-line example: its two blocks, drawn by
// code, and the file that holds them.
#pragma once

#include <string>

#include "control/CAD.h"

// The name of the library file next to the program.
constexpr const char* kDemoLibraryFileName = "demolibqv.a.lib";

// A company logo: a framed name plate; connection point 0 at the middle of its
// bottom edge, 1 and 2 at the middles of its left and right edges.
void BuildCompanyLogo(TMyCAD& Drawing);
// A hexagon badge with a ring inside; connection point 0 at its top corner,
// 1 at its bottom corner.
void BuildLogoShape(TMyCAD& Drawing);

// Writes the entries "companylogo" and "logoshape"; false when the file cannot
// be written (an existing file is then left as it was).
bool WriteDemoLibrary(const std::string& FileName);
