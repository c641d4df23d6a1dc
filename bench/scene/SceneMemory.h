// The child process of the peak memory cases: this program run again with one
// argument naming the side, the drawing's size and its file.
#pragma once

namespace scene {

bool IsMemoryChild(int argc, char** argv);
// Builds and paints one side, prints its peak and base resident sets, returns the exit code.
int RunMemoryChild(int argc, char** argv);

}  // namespace scene
