// Feeds arbitrary bytes to the BMP reader. Whatever loads must save, load again and
// save the very same bytes: bitmap blocks inside drawing files depend on that.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/Bitmap.h"
#include "io/Streams.h"
#include "io/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream input(data, int64_t(size));
  TBitmap bitmap;
  try {
    bitmap.LoadFromStream(input);
  } catch (const EReadError&) {
    return 0;
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  if (input.Position() > int64_t(size)) std::abort();

  TMemoryStream first;
  bitmap.SaveToStream(first);
  first.SetPosition(0);
  TBitmap again;
  again.LoadFromStream(first);  // our own output must always load
  if (first.Position() != first.Size()) std::abort();
  TMemoryStream second;
  again.SaveToStream(second);
  if (second.Bytes() != first.Bytes()) std::abort();
  if (again.PixelFormat() != bitmap.PixelFormat() && bitmap.PixelFormat() != pfDevice) std::abort();

  // Every pixel must be reachable through the displayable copy and row access.
  const QImage image = bitmap.ToImage();
  if (image.width() != bitmap.Width() || image.height() != bitmap.Height()) std::abort();
  volatile uint8_t sink = 0;
  for (int y = 0; y < bitmap.Height(); ++y) sink = sink ^ bitmap.ScanLine(y)[bitmap.BytesPerScanLine() - 1];
  return 0;
}
