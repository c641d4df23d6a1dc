/*
 * Provides byte streams. TStream builds whole-buffer reads and writes, copying and fixed-size
 * little-endian values on the subclasses' Read, Write and Seek, and turns short transfers into
 * EReadError or EWriteError. TMemoryStream keeps its bytes in a growable vector, and TBytesStream
 * reads a block of FSize bytes and refuses writes. TFileStream wraps a stdio file and tracks its
 * own position and size, while TBufferedFileReader reads a file through a 64 KiB window and
 * refuses writes. The in-memory and buffered streams compute positions through SeekTarget, which
 * rejects negative and overflowing targets, and DecodeExtended and EncodeExtended convert 80-bit
 * extended reals to and from 10 bytes.
 */
#include "io/Streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Chunk size for CopyFrom, which bounds the buffer it allocates whatever the count.
constexpr int64_t kCopyChunk = 64 * 1024;

[[noreturn]] void ThrowReadError() { throw EReadError("Stream read error"); }
[[noreturn]] void ThrowWriteError() { throw EWriteError("Stream write error"); }

// Seek arithmetic shared by the in-memory streams. Offsets come straight from
// files, so the sum is checked instead of trusting it not to overflow.
int64_t SeekTarget(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = position; break;
    case soEnd: base = size; break;
    default: throw EStreamError("Invalid seek origin");
  }
  // No upper bound is checked, so a target past the end is allowed, and the in-memory streams then
  // read 0 bytes there. Example: position 10 with offset -20 from soCurrent gives -10 and throws.
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0)
    throw EStreamError("Invalid stream position");
  return target;
}

uint64_t LoadLE64(const uint8_t* p) {
  uint64_t v = 0;
  // Bytes are taken from the last to the first so that byte 0 ends up least significant.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::string SystemMessage(int err) { return std::strerror(err); }

}  // namespace

// ---------------------------------------------------------------------------
// TStream

int64_t TStream::Size() {
  // Finds the size by seeking to the end and back, so it needs a seekable stream and leaves the
  // position where it was.
  const int64_t pos = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream cannot change its size"); }

int64_t TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(int64_t pos) { Seek(pos, soBeginning); }

// Clamped to 0 because Seek may leave the position past the end.
int64_t TStream::Remaining() { return std::max<int64_t>(0, Size() - Position()); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // Negative counts and short reads throw EReadError. A count of 0 returns before Read is called,
  // so it succeeds even at the end of a stream.
  if (count < 0) ThrowReadError();
  if (count == 0) return;
  if (Read(buffer, count) != count) ThrowReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0) ThrowWriteError();
  if (count == 0) return;
  if (Write(buffer, count) != count) {
    // A nonzero LastWriteErrno adds the system's message for that error code, as strerror gives
    // it.
    const int err = LastWriteErrno();
    throw EWriteError(err ? "Stream write error. " + SystemMessage(err) : "Stream write error");
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count < 0) ThrowReadError();
  // A count of 0 means the whole source: it is rewound and copied in full, so the copy does not
  // continue from the source's current position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min(count, kCopyChunk)));
  while (count > 0) {
    // Copies in chunks of at most 64 KiB, so 150 KiB goes as 64, 64 and 22 KiB. A short read in
    // the source throws before any of that chunk is written.
    const int64_t n = std::min(count, kCopyChunk);
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    count -= n;
  }
  return total;
}

uint8_t TStream::ReadUInt8() {
  uint8_t v;
  ReadBuffer(&v, 1);
  return v;
}

int8_t TStream::ReadInt8() { return static_cast<int8_t>(ReadUInt8()); }

uint16_t TStream::ReadUInt16() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  // Little-endian: the bytes 0x34, 0x12 read as 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int16_t TStream::ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }

uint32_t TStream::ReadUInt32() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

int32_t TStream::ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

int64_t TStream::ReadInt64() {
  uint8_t b[8];
  ReadBuffer(b, 8);
  return static_cast<int64_t>(LoadLE64(b));
}

float TStream::ReadSingle() {
  const uint32_t bits = ReadUInt32();
  // The bits are copied into the float unchanged, so the value is whatever the platform's float
  // format makes of them.
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double TStream::ReadDouble() {
  // Goes through ReadInt64 for the little-endian assembly and only then reinterprets the bits.
  const uint64_t bits = static_cast<uint64_t>(ReadInt64());
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

long double TStream::ReadExtended() {
  uint8_t b[10];
  ReadBuffer(b, 10);
  return DecodeExtended(b);
}

bool TStream::ReadBool() { return ReadUInt8() != 0; }

std::string TStream::ReadBytes(int64_t count) {
  // A length read from a damaged file must not allocate more than the stream holds.
  if (count < 0 || count > Remaining()) ThrowReadError();
  std::string bytes(static_cast<size_t>(count), '\0');
  ReadBuffer(bytes.data(), count);
  return bytes;
}

void TStream::WriteUInt8(uint8_t v) { WriteBuffer(&v, 1); }
void TStream::WriteInt8(int8_t v) { WriteUInt8(static_cast<uint8_t>(v)); }

void TStream::WriteUInt16(uint16_t v) {
  // Lowest byte first, matching ReadUInt16.
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }

void TStream::WriteUInt32(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  WriteBuffer(b, 4);
}

void TStream::WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }

void TStream::WriteInt64(int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(u >> (8 * i));
  WriteBuffer(b, 8);
}

void TStream::WriteSingle(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  WriteUInt32(bits);
}

void TStream::WriteDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  WriteInt64(static_cast<int64_t>(bits));
}

void TStream::WriteExtended(long double v) {
  uint8_t b[10];
  EncodeExtended(v, b);
  WriteBuffer(b, 10);
}

void TStream::WriteBool(bool v) { WriteUInt8(v ? 1 : 0); }

void TStream::WriteBytes(const std::string& bytes) {
  WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---------------------------------------------------------------------------
// 80-bit extended reals

long double DecodeExtended(const uint8_t bytes[10]) {
  // Bytes 0 to 7 hold the 64-bit mantissa with its explicit integer bit. Bytes 8 and 9 hold the
  // sign in the top bit and a 15-bit exponent biased by 16383.
  const uint64_t mantissa = LoadLE64(bytes);
  const unsigned se = unsigned(bytes[8]) | (unsigned(bytes[9]) << 8);
  const bool negative = (se & 0x8000u) != 0;
  const int exponent = int(se & 0x7FFFu);
  long double v;
  if (exponent == 0x7FFF) {
    // Only the fraction decides between infinity and NaN; a cleared integer bit
    // (the old pseudo forms) is read the same way rather than rejected.
    if ((mantissa << 1) == 0)
      v = std::numeric_limits<long double>::infinity();
    else
      v = std::numeric_limits<long double>::quiet_NaN();
  } else {
    // Denormals use the exponent of the smallest normal. Unnormals (integer bit
    // clear with a non-zero exponent) take their arithmetic value instead of
    // being rejected as invalid like the hardware does.
    const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // The value is mantissa * 2^(exponent - 16383 - 63). For example, 1.0 is stored as mantissa
    // 2^63 with exponent 16383, giving 2^63 * 2^-63.
    v = std::ldexp(static_cast<long double>(mantissa), e);
  }
  // The sign is applied last, so a set sign bit with a zero mantissa gives -0.
  return negative ? -v : v;
}

void EncodeExtended(long double v, uint8_t bytes[10]) {
  uint64_t mantissa = 0;
  unsigned exponent = 0;
  // signbit is used rather than v < 0 so that -0 and negative NaNs keep their sign bit.
  const bool negative = std::signbit(v);
  if (std::isnan(v)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;  // quiet NaN
  } else if (std::isinf(v)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (v != 0) {
    const long double a = std::fabs(v);
    int e = 0;
    const long double m = std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1)
    // frexp gives a = m * 2^e, which equals 2m * 2^(e-1) with 2m in [1, 2), hence the stored
    // exponent e - 1. For 1.0, m = 0.5 and e = 1, so biased is 16383 and mantissa is 2^63.
    const int biased = e - 1 + 16383;
    // Values too large for 15 exponent bits are written as an infinity of the same sign.
    if (biased >= 0x7FFF) {
      exponent = 0x7FFF;
      mantissa = 0x8000000000000000ull;
    } else if (biased > 0) {
      // m * 2^64 lies in [2^63, 2^64), so the integer bit is always set for normal values.
      exponent = unsigned(biased);
      // m carries at most 64 significant bits, so this product is an exact integer.
      mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
    } else {
      // Below the smallest normal the exponent field is 0 and a is scaled by 2^(16382 + 63) =
      // 2^16445, the inverse of the 2^-16445 that DecodeExtended applies when the exponent is 0.
      exponent = 0;
      mantissa = static_cast<uint64_t>(std::ldexp(a, 16382 + 63));
    }
  }
  // A zero leaves mantissa and exponent at 0, so only the sign bit can be set.
  for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(mantissa >> (8 * i));
  const unsigned se = exponent | (negative ? 0x8000u : 0u);
  bytes[8] = uint8_t(se);
  bytes[9] = uint8_t(se >> 8);
}

// ---------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = static_cast<int64_t>(FData.size());
  // Reading at or past the end returns 0 instead of throwing; ReadBuffer turns the shortfall into
  // EReadError.
  if (count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = 0;
  // An overflowing end reports 0 bytes written, which WriteBuffer treats as a write error. A
  // position past the end grows the data with zero fill: writing 2 bytes at position 10 of 4 bytes
  // gives 12 bytes, with bytes 4 to 9 zero.
  if (__builtin_add_overflow(FPosition, count, &end)) return 0;
  if (end > static_cast<int64_t>(FData.size())) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(FPosition, static_cast<int64_t>(FData.size()), offset, origin);
  return FPosition;
}

int64_t TMemoryStream::Size() { return static_cast<int64_t>(FData.size()); }

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(size));
  // Shrinking below the position pulls the position back to the new end.
  FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear() {
  FData.clear();
  // shrink_to_fit also asks for the capacity to be released, which clear alone keeps.
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  // The source is rewound and read whole into a local vector, so a failed read throws before FData
  // or FPosition change.
  source.SetPosition(0);
  const int64_t count = source.Size();
  std::vector<uint8_t> data(static_cast<size_t>(count));
  source.ReadBuffer(data.data(), count);
  FData = std::move(data);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) {
  // Writes all the data whatever the current position, and leaves that position unchanged.
  dest.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
  // Closed explicitly so that a failing flush or close throws EWriteError; the destructor's fclose
  // reports nothing.
  file.Close();
}

// ---------------------------------------------------------------------------
// TBytesStream

int64_t TBytesStream::Read(void* buffer, int64_t count) {
  // Reads within the FSize bytes at FData; at or past the end, 0 is returned.
  if (count <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(count, FSize - FPosition);
  std::memcpy(buffer, FData + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// Writes are refused by reporting 0 bytes, which WriteBuffer turns into EWriteError.
int64_t TBytesStream::Write(const void*, int64_t) { return 0; }

int64_t TBytesStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(FPosition, FSize, offset, origin);
  return FPosition;
}

// ---------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
  // fmCreate creates or truncates the file and opens it for reading and writing. Otherwise the low
  // two bits give read-only "rb" when they equal fmOpenRead and read-write "r+b" for any other
  // value.
  const bool create = (mode & fmCreate) == fmCreate;
  const char* how = create ? "w+b" : ((mode & 3) == fmOpenRead ? "rb" : "r+b");
  FFile = std::fopen(fileName.c_str(), how);
  // errno is saved at once, before fstat or fclose can change it, so the message names the open's
  // own failure.
  int err = errno;
  if (FFile) {
    // fopen accepts a directory for reading; refuse it here so that the failure is
    // reported at the open, as on the desktop platform.
    struct stat st;
    if (fstat(fileno(FFile), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::fclose(FFile);
      FFile = nullptr;
      err = EISDIR;
    } else if (fstat(fileno(FFile), &st) == 0) {
      // The size is cached here and kept current by Write; Size calls fstat only while FSize is
      // negative.
      FSize = static_cast<int64_t>(st.st_size);
    }
  }
  if (!FFile) {
    const std::string reason = SystemMessage(err);
    if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

void TFileStream::SwitchTo(TLastOp op) {
  // C stdio requires a flush or positioning call between a write and a following read on an update
  // stream, and a positioning call for read then write. Seeking by 0 from the current position
  // meets that rule without moving.
  if (FLastOp != loNone && FLastOp != op) std::fseek(FFile, 0, SEEK_CUR);
  FLastOp = op;
}

void TFileStream::Close() {
  if (!FFile) return;
  // errno is cleared so that a failed flush without an error code gives the plain message. A close
  // error counts only if the flush succeeded, and FFile is cleared before the throw so the
  // destructor never closes the file again.
  errno = 0;
  bool ok = Flush();
  int err = errno;
  if (std::fclose(FFile) != 0 && ok) {
    ok = false;
    err = errno;
  }
  FFile = nullptr;
  if (!ok) throw EWriteError(err ? "Stream write error. " + SystemMessage(err) : "Stream write error");
}

void TFileStream::RequireOpen() const {
  if (!FFile) throw EStreamError("The file \"" + FFileName + "\" is closed");
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  RequireOpen();
  SwitchTo(loRead);
  // The stream is never shared between threads: stdio's lock per call is not needed.
  const auto n = static_cast<int64_t>(fread_unlocked(buffer, 1, static_cast<size_t>(count), FFile));
  // FPosition follows every transfer so that Seek(0, soCurrent) can answer without asking stdio.
  FPosition += n;
  return n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  RequireOpen();
  SwitchTo(loWrite);
  errno = 0;
  const auto n = static_cast<int64_t>(fwrite_unlocked(buffer, 1, static_cast<size_t>(count), FFile));
  if (n < count) FWriteErrno = errno;  // a full disk, told as the close would tell it
  FPosition += n;
  // A known size grows when a write runs past it.
  if (FSize >= 0) FSize = std::max(FSize, FPosition);
  return n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  RequireOpen();
  int whence = SEEK_SET;
  switch (origin) {
    case soBeginning: whence = SEEK_SET; break;
    case soCurrent: whence = SEEK_CUR; break;
    case soEnd: whence = SEEK_END; break;
    default: throw EStreamError("Invalid seek origin");
  }
  // Asking for the current position returns the tracked value and leaves FLastOp as it is. A real
  // seek resets FLastOp, because fseeko already satisfies stdio's rule between reads and writes.
  if (origin == soCurrent && offset == 0) return FPosition;
  if (fseeko(FFile, static_cast<off_t>(offset), whence) != 0) throw EStreamError("Invalid stream position");
  FLastOp = loNone;
  const off_t pos = ftello(FFile);
  if (pos < 0) throw EStreamError("Invalid stream position");
  FPosition = static_cast<int64_t>(pos);
  return FPosition;
}

int64_t TFileStream::Size() {
  if (FSize >= 0) return FSize;
  RequireOpen();
  // Buffered writes are flushed first so that fstat counts them.
  if (FLastOp == loWrite) std::fflush(FFile);
  struct stat st;
  if (fstat(fileno(FFile), &st) != 0) throw EStreamError("Cannot get the file size");
  FSize = static_cast<int64_t>(st.st_size);
  return FSize;
}

void TFileStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  RequireOpen();
  const int64_t pos = Position();
  // Buffered data is flushed before truncating so that it cannot be written past the new end
  // afterwards. The position is then clamped, so position 100 with a new size of 40 becomes 40.
  std::fflush(FFile);
  if (ftruncate(fileno(FFile), static_cast<off_t>(size)) != 0) ThrowWriteError();
  FSize = size;
  Seek(std::min(pos, size), soBeginning);
}

bool TFileStream::Flush() {
  if (!FFile) return false;
  // ferror also catches a write error left on the stream by an earlier fwrite, even when this
  // fflush had nothing to write.
  if (std::fflush(FFile) != 0 || std::ferror(FFile)) return false;
  // A full disk on some file systems only shows up at fsync. Devices and pipes
  // cannot be synced; that is no loss of data.
  if (fsync(fileno(FFile)) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// TBufferedFileReader

namespace {
constexpr size_t kReaderBuffer = 64 * 1024;
}  // namespace

// FSize is taken once, here, and soEnd seeks use it, so growth of the file after construction is
// not seen.
TBufferedFileReader::TBufferedFileReader(const std::string& fileName)
    : FFile(fileName, fmOpenRead), FSize(FFile.Size()), FBuffer(kReaderBuffer) {}

// The buffer holds the file bytes from FBufferStart to FBufferStart + FFill, and FAt is the read
// position inside it, so the stream position is FBufferStart + FAt.
int64_t TBufferedFileReader::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (uint64_t(count) <= FFill - FAt) {  // nearly every field of a record
    std::memcpy(buffer, FBuffer.data() + FAt, size_t(count));
    FAt += size_t(count);
    return count;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  // The slow path copies what the buffer holds, refills it from the byte after it, and repeats. An
  // empty refill means the end of the file, and the short count read so far is returned.
  while (done < count) {
    if (FAt == FFill) {
      // What is left asks for a buffer or more: straight from the file.
      if (count - done >= int64_t(FBuffer.size())) {
        // The window is moved past the bytes read directly and left empty. With 10 KiB buffered
        // and 200 KiB asked, 10 KiB is copied and the other 190 KiB are read straight from the
        // file.
        FFile.Seek(FBufferStart + int64_t(FFill), soBeginning);
        const int64_t n = FFile.Read(out + done, count - done);
        FBufferStart += int64_t(FFill) + n;
        FFill = FAt = 0;
        return done + n;
      }
      // The file is positioned on every refill because Seek on this reader only moves the window,
      // never the file.
      FFile.Seek(FBufferStart + int64_t(FFill), soBeginning);
      FBufferStart += int64_t(FFill);
      FFill = size_t(FFile.Read(FBuffer.data(), int64_t(FBuffer.size())));
      FAt = 0;
      if (FFill == 0) break;
    }
    const size_t n = size_t(std::min<int64_t>(count - done, int64_t(FFill - FAt)));
    std::memcpy(out + done, FBuffer.data() + FAt, n);
    FAt += n;
    done += int64_t(n);
  }
  return done;
}

// Writes are refused by reporting 0 bytes, which WriteBuffer turns into EWriteError.
int64_t TBufferedFileReader::Write(const void*, int64_t) { return 0; }

int64_t TBufferedFileReader::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t position = FBufferStart + int64_t(FAt);
  if (origin == soCurrent && offset == 0) return position;
  const int64_t target = SeekTarget(position, FSize, offset, origin);
  // A target inside the buffered bytes, or exactly at their end, only moves FAt. Any other target
  // drops the buffer, and the next Read refills from there, so Seek itself never touches the file.
  if (target >= FBufferStart && target <= FBufferStart + int64_t(FFill)) {
    FAt = size_t(target - FBufferStart);
  } else {
    FBufferStart = target;
    FFill = FAt = 0;
  }
  return target;
}
