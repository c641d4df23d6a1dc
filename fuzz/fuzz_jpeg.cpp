// Feeds arbitrary bytes to the JPEG reader. What decodes must convert to a bitmap
// of its stated size and encode again into a JPEG that decodes.
#include <cstdint>
#include <cstdlib>

#include "graphics/Bitmap.h"
#include "graphics/Jpeg.h"
#include "io/Streams.h"
#include "io/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream input(data, int64_t(size));
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromStream(input);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  TBitmap bitmap;
  jpeg.AssignTo(bitmap);
  if (bitmap.Width() != jpeg.Width() || bitmap.Height() != jpeg.Height() || bitmap.PixelFormat() != pf24bit)
    std::abort();

  // Re-encoding is costly for large pictures; small ones suffice to cover it.
  if (int64_t(jpeg.Width()) * jpeg.Height() <= 256 * 256) {
    TJPEGImage encoded;
    encoded.SetCompressionQuality(50);
    encoded.Assign(bitmap);
    TMemoryStream out;
    encoded.SaveToStream(out);
    out.SetPosition(0);
    TJPEGImage reloaded;
    reloaded.LoadFromStream(out);
    if (reloaded.Width() != jpeg.Width() || reloaded.Height() != jpeg.Height()) std::abort();
  }
  return 0;
}
