// Feeds arbitrary bytes to the picture loader as a metafile file, an enhanced one
// when they start as one does, else a placeable or plain one. Whatever loads must be
// a 24-bit bitmap within the metafile size limit; anything else must be refused with
// the graphic or stream error, never a crash, a hang or a huge allocation.
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "output/MetafileRender.h"
#include "routines/BitmapRoutines.h"
#include "io/SysUtils.h"

// Drawing text loads the font configuration, which keeps its one-time allocations
// for the whole process; the test programs ignore the same.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus\n"; }

// The converter runs in a child process under a memory limit of its own; a request
// past it is the converter's failure to report, as in a build without the sanitizer,
// not a finding: the child then exits and the parent refuses the picture. Without
// this the child's sanitizer aborts and the fuzzer's hooks, inherited through the
// fork, write the input out as a crash that never reached the caller.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  // Counting the pictures walks every record without the converter.
  if (MetafilePicturePixels(bytes) < 0) std::abort();

  static const std::string base = "/tmp/fuzz_metafile_" + std::to_string(getpid());
  const std::string name = base + (size >= 4 && data[0] == 1 && data[1] == 0 ? ".emf" : ".wmf");
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) std::abort();
  }
  try {
    const auto bitmap = LoadImageAsBitmap(name);
    if (bitmap->PixelFormat() != pf24bit && !bitmap->Empty()) std::abort();
    if (int64_t(bitmap->Width()) * bitmap->Height() > kMetafileMaxPixels) std::abort();
  } catch (const EInvalidGraphic&) {
  } catch (const EReadError&) {
  }
  std::remove(name.c_str());
  return 0;
}
