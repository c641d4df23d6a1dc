/*
 * Checks the stream layer and its 80-bit extended-real codec. The Extended tests compare
 * DecodeExtended and EncodeExtended against bit patterns that ByteWriter builds. The Stream tests
 * pin little-endian primitive layouts and show that any short read throws EReadError. The memory,
 * byte-view, file and buffered-reader tests cover seek, size and error rules, with the file tests
 * working inside a QTemporaryDir. One test drives a TFileStream and a TMemoryStream through the
 * same seeded random operations and requires their position and size to agree after every step.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "ByteWriter.h"
#include "io/Streams.h"
#include "io/TextUtils.h"

namespace {

// True only when long double has a 64-bit significand, which is the x87 80-bit format; values such
// as the long double denorm_min and max match the patterns below only under that format.
constexpr bool kX87LongDouble = std::numeric_limits<long double>::digits == 64;

// Joins with '/' after converting the directory through FromQString, so the result is a
// std::string in the form the stream classes take.
std::string TempPath(const QTemporaryDir& dir, const std::string& name) {
  return FromQString(dir.path()) + "/" + name;
}

// Lets the tests state a pattern as its mantissa and its sign/exponent field instead of as ten raw
// bytes.
std::vector<uint8_t> ExtendedBytes(uint64_t mantissa, uint16_t signExponent) {
  return ByteWriter().ExtendedBits(mantissa, signExponent).Bytes();
}

}  // namespace

// ---------------------------------------------------------------------------
// 80-bit extended reals

TEST(Extended, KnownPatternsDecodeAndEncode) {
  if (!kX87LongDouble) GTEST_SKIP() << "needs the 80-bit long double";
  struct Case {
    const char* name;
    uint64_t mantissa;
    uint16_t signExponent;
    long double value;
  } cases[] = {
      {"one", 0x8000000000000000ull, 0x3FFF, 1.0L},
      {"minus two and a half", 0xA000000000000000ull, 0xC000, -2.5L},
      {"pi", 0xC90FDAA22168C235ull, 0x4000, 3.14159265358979323846264338327950288L},
      {"zero", 0, 0x0000, 0.0L},
      {"smallest denormal", 1, 0x0000, std::numeric_limits<long double>::denorm_min()},
      {"largest denormal", 0x7FFFFFFFFFFFFFFFull, 0x0000,
       std::numeric_limits<long double>::min() - std::numeric_limits<long double>::denorm_min()},
      {"smallest normal", 0x8000000000000000ull, 0x0001, std::numeric_limits<long double>::min()},
      {"largest finite", 0xFFFFFFFFFFFFFFFFull, 0x7FFE, std::numeric_limits<long double>::max()},
      {"a third of a double", 0xAAAAAAAAAAAAA800ull, 0x3FFD, static_cast<long double>(1.0 / 3.0)},
      {"infinity", 0x8000000000000000ull, 0x7FFF, std::numeric_limits<long double>::infinity()},
      {"minus infinity", 0x8000000000000000ull, 0xFFFF, -std::numeric_limits<long double>::infinity()},
  };
  // Each case is checked in both directions: the pattern must decode to the value, and the value
  // must encode back to exactly those ten bytes, so the encoder must produce this form for every
  // listed value, including denormals and infinities.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = ExtendedBytes(c.mantissa, c.signExponent);
    // EXPECT_EQ on long double compares exactly, with no tolerance.
    EXPECT_EQ(DecodeExtended(bytes.data()), c.value);
    uint8_t encoded[10];
    EncodeExtended(c.value, encoded);
    EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + 10), bytes);
  }
  // The one pattern spelled out byte by byte, to pin the field order.
  const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(DecodeExtended(one), 1.0L);
}

TEST(Extended, NegativeZeroAndNaNKeepTheirNature) {
  const std::vector<uint8_t> minusZero = ExtendedBytes(0, 0x8000);
  const long double z = DecodeExtended(minusZero.data());
  // Minus zero compares equal to plus zero, so only signbit shows that the sign survived decoding.
  EXPECT_EQ(z, 0.0L);
  EXPECT_TRUE(std::signbit(z));
  uint8_t encoded[10];
  EncodeExtended(-0.0L, encoded);
  EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + 10), minusZero);

  // Quiet and signalling NaNs, with and without the integer bit, all read as NaN.
  for (uint64_t m : {0xC000000000000000ull, 0x8000000000000001ull, 0x4000000000000000ull}) {
    const std::vector<uint8_t> b = ExtendedBytes(m, 0x7FFF);
    EXPECT_TRUE(std::isnan(DecodeExtended(b.data()))) << std::hex << m;
  }
  EncodeExtended(std::numeric_limits<long double>::quiet_NaN(), encoded);
  EXPECT_TRUE(std::isnan(DecodeExtended(encoded)));
  // Encoding a NaN pins only the exponent: the low seven bits of byte 9 and all of byte 8 must be
  // ones. The sign bit and the mantissa payload are left free.
  EXPECT_EQ(encoded[9] & 0x7F, 0x7F);
  EXPECT_EQ(encoded[8], 0xFF);
}

// These patterns do not follow the canonical form, yet the decoder must compute their value from
// the fields instead of rejecting them.
TEST(Extended, NonCanonicalPatternsTakeTheirArithmeticValue) {
  struct Case {
    const char* name;
    uint64_t mantissa;
    uint16_t signExponent;
    long double value;
  } cases[] = {
      // Integer bit clear with a non-zero exponent: 0.1b * 2^0.
      {"unnormal one half", 0x4000000000000000ull, 0x3FFF, 0.5L},
      {"unnormal zero", 0, 0x3FFF, 0.0L},
      // Integer bit set with a zero exponent: the smallest normal.
      {"pseudo-denormal", 0x8000000000000000ull, 0x0000, std::ldexp(1.0L, -16382)},
      // Pseudo-infinity: exponent all ones and the integer bit clear.
      {"pseudo-infinity", 0, 0x7FFF, std::numeric_limits<long double>::infinity()},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> b = ExtendedBytes(c.mantissa, c.signExponent);
    // Only decoding is checked here; the values are not encoded back.
    EXPECT_EQ(DecodeExtended(b.data()), c.value) << c.name;
  }
}

// The 64-bit significand holds every double and float, so the round trip must be exact. The lists
// include the smallest denormals (5e-324, 1e-45f) and the largest finite values.
TEST(Extended, EveryDoubleAndFloatSurvivesTheRoundTrip) {
  const double doubles[] = {0.1, -123.456, 1e-300, 5e-324, 1.7976931348623157e308, 2.0 / 3.0, -1e22};
  for (double d : doubles) {
    uint8_t b[10];
    EncodeExtended(d, b);
    EXPECT_EQ(static_cast<double>(DecodeExtended(b)), d) << d;
  }
  const float floats[] = {0.1f, 1e-45f, 3.4028235e38f, -7.25f};
  for (float f : floats) {
    uint8_t b[10];
    EncodeExtended(f, b);
    EXPECT_EQ(static_cast<float>(DecodeExtended(b)), f) << f;
  }
}

// ---------------------------------------------------------------------------
// Little-endian primitives

TEST(Stream, PrimitivesAreLittleEndianAndReadBack) {
  // Writes one value of each primitive type, then compares the whole buffer with a layout that
  // ByteWriter spells out.
  TMemoryStream s;
  s.WriteUInt8(0xAB);
  s.WriteInt8(-2);
  s.WriteUInt16(0x1234);
  s.WriteInt16(-3);
  s.WriteUInt32(0xDEADBEEF);
  s.WriteInt32(-4);
  s.WriteInt64(-0x123456789ALL);
  s.WriteSingle(1.5f);
  s.WriteDouble(-0.1);
  s.WriteExtended(1.0L);
  s.WriteBool(true);
  s.WriteBool(false);
  s.WriteBytes(std::string("x\0y", 3));

  // Multi-byte integers appear low byte first: 0x1234 is 34 12, and -3 is FD FF in two's
  // complement. The single 1.5f is 00 00 C0 3F, true is written as 1, and 1.0L uses the same ten
  // bytes as the Extended test.
  const ByteWriter expected = ByteWriter()
                                  .U8(0xAB)
                                  .U8(0xFE)
                                  .Raw("\x34\x12")
                                  .Raw("\xFD\xFF")
                                  .Raw("\xEF\xBE\xAD\xDE")
                                  .Raw("\xFC\xFF\xFF\xFF")
                                  .I64(-0x123456789ALL)
                                  .Raw("\x00\x00\xC0\x3F", 4)
                                  .Double(-0.1)
                                  .Raw("\0\0\0\0\0\0\0\x80\xFF\x3F", 10)
                                  .U8(1)
                                  .U8(0)
                                  .Raw(std::string("x\0y", 3));
  EXPECT_EQ(s.Bytes(), expected.Bytes());

  // After a rewind, reading the types back in the same order must give the same values and stop
  // exactly at the end.
  s.SetPosition(0);
  EXPECT_EQ(s.ReadUInt8(), 0xAB);
  EXPECT_EQ(s.ReadInt8(), -2);
  EXPECT_EQ(s.ReadUInt16(), 0x1234);
  EXPECT_EQ(s.ReadInt16(), -3);
  EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
  EXPECT_EQ(s.ReadInt32(), -4);
  EXPECT_EQ(s.ReadInt64(), -0x123456789ALL);
  EXPECT_EQ(s.ReadSingle(), 1.5f);
  EXPECT_EQ(s.ReadDouble(), -0.1);
  EXPECT_EQ(s.ReadExtended(), 1.0L);
  EXPECT_TRUE(s.ReadBool());
  EXPECT_FALSE(s.ReadBool());
  EXPECT_EQ(s.ReadBytes(3), std::string("x\0y", 3));
  // Zero remaining shows that each read consumed exactly the width its write produced.
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(Stream, AnyNonZeroByteReadsAsTrue) {
  TMemoryStream s(std::vector<uint8_t>{2, 0xFF});
  // ReadBool is true for 2 and for 0xFF, not only for 1.
  EXPECT_TRUE(s.ReadBool());
  EXPECT_TRUE(s.ReadBool());
}

TEST(Stream, ShortReadsThrowAtTheEndOfData) {
  struct Case {
    const char* name;
    int size;
    // The std::function lets one table hold a read of each type; size is the number of bytes that
    // read consumes.
    std::function<void(TStream&)> read;
  } cases[] = {
      {"UInt8", 1, [](TStream& s) { s.ReadUInt8(); }},
      {"Int16", 2, [](TStream& s) { s.ReadInt16(); }},
      {"UInt16", 2, [](TStream& s) { s.ReadUInt16(); }},
      {"Int32", 4, [](TStream& s) { s.ReadInt32(); }},
      {"UInt32", 4, [](TStream& s) { s.ReadUInt32(); }},
      {"Int64", 8, [](TStream& s) { s.ReadInt64(); }},
      {"Single", 4, [](TStream& s) { s.ReadSingle(); }},
      {"Double", 8, [](TStream& s) { s.ReadDouble(); }},
      {"Extended", 10, [](TStream& s) { s.ReadExtended(); }},
      {"Bool", 1, [](TStream& s) { s.ReadBool(); }},
      {"Bytes", 5, [](TStream& s) { s.ReadBytes(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly enough bytes succeeds; one byte fewer fails, in memory and over a view.
    TMemoryStream exact(std::vector<uint8_t>(size_t(c.size), 0));
    EXPECT_NO_THROW(c.read(exact));
    EXPECT_EQ(exact.Remaining(), 0);
    // One byte short must throw EReadError with exactly this message.
    TMemoryStream shortStream(std::vector<uint8_t>(size_t(c.size - 1), 0));
    try {
      c.read(shortStream);
      ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
    // A TBytesStream over a caller's buffer must fail in the same way as the memory stream.
    std::vector<uint8_t> data(size_t(c.size - 1), 0);
    TBytesStream view(data.data(), int64_t(data.size()));
    EXPECT_THROW(c.read(view), EReadError);
  }
}

TEST(Stream, ReadBytesChecksTheLengthBeforeAllocating) {
  TMemoryStream s(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Position 4 in ten bytes leaves 6 to read.
  s.SetPosition(4);
  // A hostile length: an allocation of this size would abort under the sanitizer.
  EXPECT_THROW(s.ReadBytes(int64_t(1) << 50), EReadError);
  // 7 is one more than the 6 that remain.
  EXPECT_THROW(s.ReadBytes(7), EReadError);
  // A negative count is refused as a read error as well.
  EXPECT_THROW(s.ReadBytes(-1), EReadError);
  EXPECT_EQ(s.Position(), 4) << "a refused length consumes nothing";
  // Zero length gives an empty string rather than an error.
  EXPECT_EQ(s.ReadBytes(0), "");
  // Exactly the 6 remaining bytes, values 5 to 10.
  EXPECT_EQ(s.ReadBytes(6), "\x05\x06\x07\x08\x09\x0A");
}

TEST(Stream, ReadBufferRejectsNegativeCounts) {
  TMemoryStream s(std::vector<uint8_t>{1, 2});
  uint8_t b[2];
  // Both buffer calls refuse negative counts, each with its own error type, while a count of zero
  // is accepted.
  EXPECT_THROW(s.ReadBuffer(b, -1), EReadError);
  EXPECT_THROW(s.WriteBuffer(b, -1), EWriteError);
  EXPECT_NO_THROW(s.ReadBuffer(b, 0));
}

// ---------------------------------------------------------------------------
// Memory streams

TEST(MemoryStream, SeekAndSizeFollowThePlatform) {
  TMemoryStream s;
  s.WriteInt32(7);
  EXPECT_EQ(s.Size(), 4);
  // Seek returns the new position: -2 from the end of 4 bytes gives 2, and +1 from there gives 3.
  EXPECT_EQ(s.Seek(-2, soEnd), 2);
  EXPECT_EQ(s.Seek(1, soCurrent), 3);
  // Past the end: reads give nothing, a write fills the gap with zeros.
  s.SetPosition(8);
  EXPECT_EQ(s.Remaining(), 0);
  uint8_t b;
  // The raw Read reports a count, here 0, instead of throwing as the typed reads do.
  EXPECT_EQ(s.Read(&b, 1), 0);
  s.WriteUInt8(9);
  // 7 as an Int32 fills bytes 0 to 3, zeros fill the gap from 4 to 7, and the write at 8 adds the
  // 9.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 0, 0, 9}));
  // Shrinking pulls the position back to the new end.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(s.Size(), 2);
  // Clear resets the size and the position together.
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, SeeksBeforeTheStartOrBeyondInt64AreRefused) {
  TMemoryStream s(std::vector<uint8_t>{1, 2, 3});
  s.SetPosition(2);
  // From position 2, -3 would land at -1.
  EXPECT_THROW(s.Seek(-3, soCurrent), EStreamError);
  // -4 from the end of 3 bytes would also land at -1.
  EXPECT_THROW(s.Seek(-4, soEnd), EStreamError);
  // Adding int64 max to position 2 would overflow, and it is refused rather than wrapped.
  EXPECT_THROW(s.Seek(std::numeric_limits<int64_t>::max(), soCurrent), EStreamError);
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  // None of the refused calls moved the position.
  EXPECT_EQ(s.Position(), 2);
}

TEST(MemoryStream, LoadFromStreamTakesTheWholeSourceFromItsStart) {
  TMemoryStream source(std::vector<uint8_t>{1, 2, 3});
  source.SetPosition(2);
  TMemoryStream m;
  m.WriteInt64(0);
  // The source's position of 2 is ignored and all three bytes are taken. They replace m's earlier
  // 8 bytes instead of being appended, and m is left at position 0.
  m.LoadFromStream(source);
  EXPECT_EQ(m.Bytes(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(m.Position(), 0);
}

TEST(MemoryStream, SaveToStreamWritesEverythingWhateverThePosition) {
  TMemoryStream m(std::vector<uint8_t>{4, 5});
  m.SetPosition(2);
  TMemoryStream dest;
  dest.WriteUInt8(1);
  // The source's position at its end is ignored. The bytes are written at dest's own position,
  // after its byte 1.
  m.SaveToStream(dest);
  EXPECT_EQ(dest.Bytes(), (std::vector<uint8_t>{1, 4, 5}));
}

TEST(Stream, CopyFromWithZeroCopiesTheWholeSource) {
  std::vector<uint8_t> data(200000);
  // A position-dependent pattern, so a chunk copied to the wrong offset fails the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  TMemoryStream source(data);
  source.SetPosition(1000);
  TMemoryStream dest;
  // A count of 0 copies the whole source from its start, despite position 1000, and returns the
  // number of bytes copied.
  EXPECT_EQ(dest.CopyFrom(source, 0), int64_t(data.size()));
  EXPECT_EQ(dest.Bytes(), data);

  // A count copies from the current position and fails when the source runs short.
  source.SetPosition(10);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 5), 5);
  EXPECT_EQ(part.Bytes(), std::vector<uint8_t>(data.begin() + 10, data.begin() + 15));
  source.SetPosition(int64_t(data.size()) - 3);
  // Only 3 bytes remain, but 4 are asked for.
  EXPECT_THROW(part.CopyFrom(source, 4), EReadError);
}

TEST(BytesStream, IsAReadOnlyViewOverTheCallersBytes) {
  const uint8_t data[] = {1, 0, 0, 0, 2};
  TBytesStream s(data, sizeof data);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.ReadInt32(), 1);
  EXPECT_EQ(s.Remaining(), 1);
  // The read-only view reports a refused raw Write as 0, while the typed WriteUInt8 throws
  // EWriteError.
  EXPECT_EQ(s.Write(data, 1), 0);
  EXPECT_THROW(s.WriteUInt8(1), EWriteError);
  EXPECT_THROW(s.SetSize(1), EStreamError);
  // -6 from the end of 5 bytes would land before the start.
  EXPECT_THROW(s.Seek(-6, soEnd), EStreamError);
  // -1 from the end lands on the last byte, which holds 2.
  s.Seek(-1, soEnd);
  EXPECT_EQ(s.ReadUInt8(), 2);

  // A null pointer with length zero acts as an empty stream.
  TBytesStream empty(nullptr, 0);
  EXPECT_EQ(empty.Remaining(), 0);
  EXPECT_THROW(empty.ReadUInt8(), EReadError);
}

// ---------------------------------------------------------------------------
// File streams

TEST(FileStream, MissingFilesAndBadTargetsRaiseTheFileErrors) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string missing = TempPath(dir, "missing.qirn");
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    // rfind with start 0 tests that the message begins with this prefix; any text after the quoted
    // name is allowed.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + missing + "\"", 0), 0u) << e.what();
  }
  // Opening for read-write does not create a missing file either.
  EXPECT_THROW((TFileStream{missing, fmOpenReadWrite}), EFOpenError);
  EXPECT_THROW((TFileStream{FromQString(dir.path()), fmOpenRead}), EFOpenError) << "a directory is no file";

  const std::string inMissingDir = TempPath(dir, "no/such/dir.bin");
  try {
    // fmCreate in a directory that does not exist raises EFCreateError, not EFOpenError.
    TFileStream f(inMissingDir, fmCreate);
    FAIL() << "created a file in a missing directory";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + inMissingDir + "\"", 0), 0u) << e.what();
  }
}

TEST(FileStream, WritesReadsSeeksAndResizesWithUtf8Names) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The name holds non-ASCII UTF-8 bytes, so it shows that names pass through to the file system
  // unchanged.
  const std::string name = TempPath(dir, "Zeichnung \xC3\xA4\xE6\xBC\xA2.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteInt32(0x01020304);
    f.WriteExtended(-2.5L);
    // 14 is 4 bytes of the Int32 plus 10 of the extended.
    EXPECT_EQ(f.Size(), 14) << "size includes what is still buffered";
    EXPECT_EQ(f.Position(), 14);
    // Switching from writing to reading without an explicit seek.
    f.SetPosition(0);
    EXPECT_EQ(f.ReadInt32(), 0x01020304);
    f.WriteUInt16(0xFFFF);  // overwrites the first bytes of the extended
    f.SetPosition(4);
    // The 0xFFFF written at position 4 reads back at the same place.
    EXPECT_EQ(f.ReadUInt16(), 0xFFFF);
    // Flush reports success as a bool instead of throwing.
    EXPECT_TRUE(f.Flush());
  }
  EXPECT_TRUE(FileExists(name));
  {
    TFileStream f(name, fmOpenReadWrite);
    EXPECT_EQ(f.Size(), 14);
    // -4 from the end of 14 gives position 10, with 4 bytes remaining.
    f.Seek(-4, soEnd);
    EXPECT_EQ(f.Remaining(), 4);
    // Truncating to 6 pulls position 10 back to the new end, as the memory stream does.
    f.SetSize(6);
    EXPECT_EQ(f.Position(), 6);
    EXPECT_EQ(f.Size(), 6);
    f.Seek(0, soEnd);
    f.WriteUInt8(0x42);
    EXPECT_EQ(f.Size(), 7);
  }
  TFileStream f(name, fmOpenRead);
  EXPECT_EQ(f.FileName(), name);
  // The final bytes are the Int32 in little-endian order, the two overwritten 0xFF bytes that
  // survive the truncation to 6, and the appended 0x42.
  EXPECT_EQ(f.ReadBytes(f.Remaining()), std::string("\x04\x03\x02\x01\xFF\xFF\x42"));
  EXPECT_THROW(f.ReadUInt8(), EReadError);
  EXPECT_EQ(f.Write("x", 1), 0) << "a file opened for reading takes no writes";
  EXPECT_THROW(f.Seek(-1, soBeginning), EStreamError);
}

// The file stream keeps its position and size itself; the same mixed writes, reads,
// seeks and resizes on a memory stream must leave both streams agreeing throughout.
TEST(FileStream, PositionAndSizeFollowMixedOperationsAsAMemoryStreamDoes) {
  QTemporaryDir dir;
  TFileStream file(TempPath(dir, "mixed.bin"), fmCreate);
  TMemoryStream memory;
  uint32_t seed = 7;
  // The fixed seed gives the same operation sequence on every run. The comma expression first
  // advances the seed, then returns bits taken from seed >> 8, reduced mod 1000.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    // op picks one of five kinds of step, and n, from 0 to 39, is the byte count or size factor.
    const unsigned op = next() % 5, n = next() % 40;
    if (op == 0) {
      std::vector<uint8_t> bytes(n, uint8_t(step));
      EXPECT_EQ(file.Write(bytes.data(), n), memory.Write(bytes.data(), n));
    } else if (op == 1) {
      std::vector<uint8_t> a(n), b(n);
      const int64_t got = file.Read(a.data(), n);
      // ASSERT here, because once the counts differ the later comparisons stop meaning anything.
      ASSERT_EQ(got, memory.Read(b.data(), n));
      EXPECT_EQ(a, b);
    } else if (op == 2) {
      // The target lies in 0..Size inclusive, so seeking to the exact end is covered; an empty
      // stream always seeks to 0.
      const int64_t to = memory.Size() ? int64_t(next() % uint32_t(memory.Size() + 1)) : 0;
      EXPECT_EQ(file.Seek(to, soBeginning), memory.Seek(to, soBeginning));
    } else if (op == 3) {
      // back is at most 2 and never more than the size, so a seek from the end never goes before
      // the start.
      const int64_t back = std::min<int64_t>(n % 3, memory.Size());
      EXPECT_EQ(file.Seek(-back, soEnd), memory.Seek(-back, soEnd));
    } else if (step % 7 == 0) {
      file.SetSize(n * 3);
      memory.SetSize(n * 3);
    }
    // Checked after every step, so SCOPED_TRACE names the first step where the two streams
    // diverge.
    ASSERT_EQ(file.Position(), memory.Position());
    ASSERT_EQ(file.Size(), memory.Size());
  }
}

TEST(FileStream, FmCreateTruncatesAnExistingFile) {
  QTemporaryDir dir;
  const std::string name = TempPath(dir, "t.bin");
  TMemoryStream(std::vector<uint8_t>(100, 1)).SaveToFile(name);
  { TFileStream f(name, fmCreate); }
  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(m.Size(), 0);
}

TEST(FileStream, AFullDiskShowsAsShortWritesAndAFailedFlush) {
  // On Linux, /dev/full opens normally but every write fails for lack of space.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  {
    TFileStream f("/dev/full", fmOpenWrite);
    const std::vector<uint8_t> big(1 << 20, 0x55);
    // A failed write shows as a count shorter than asked for, not as an exception.
    EXPECT_LT(f.Write(big.data(), int64_t(big.size())), int64_t(big.size()));
    EXPECT_FALSE(f.Flush());
  }
  {
    // A small write only fails when the buffer reaches the device.
    TFileStream f("/dev/full", fmOpenWrite);
    f.WriteInt32(1);
    EXPECT_FALSE(f.Flush());
  }
  TMemoryStream m(std::vector<uint8_t>(10, 1));
  // SaveToFile turns the same failure into EWriteError.
  EXPECT_THROW(m.SaveToFile("/dev/full"), EWriteError);
}

TEST(MemoryStream, FileRoundTrip) {
  QTemporaryDir dir;
  const std::string name = TempPath(dir, "m.bin");
  std::vector<uint8_t> data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i ^ (i >> 8));
  TMemoryStream(data).SaveToFile(name);
  TMemoryStream back;
  back.LoadFromFile(name);
  EXPECT_EQ(back.Bytes(), data);
  // Loading a missing file raises EFOpenError.
  EXPECT_THROW(back.LoadFromFile(TempPath(dir, "nope")), EFOpenError);
  EXPECT_EQ(back.Bytes(), data) << "a failed load keeps the old content";
}

// The buffered reader gives the file's bytes whatever the mix of small reads, reads
// larger than its buffer, reads across its edge and seeks back and forth.
TEST(BufferedFileReader, ReadsAndSeeksAsTheFileHoldsIt) {
  QTemporaryDir dir;
  const std::string name = TempPath(dir, "bytes.bin");
  std::vector<uint8_t> bytes(300000);
  // A position-dependent pattern, so a read from the wrong offset fails the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  {
    TFileStream out(name, fmCreate);
    out.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    // Closing puts the buffered writes on disk before the reader opens the same file.
    out.Close();
  }
  TBufferedFileReader in(name);
  ASSERT_EQ(in.Size(), int64_t(bytes.size()));
  // Seeks, reads count bytes through ReadBuffer, and checks both the bytes against the source
  // slice and that the position advanced by count.
  const auto expectAt = [&](int64_t position, int64_t count) {
    SCOPED_TRACE(testing::Message() << position << " + " << count);
    in.SetPosition(position);
    std::vector<uint8_t> got(static_cast<size_t>(count));
    in.ReadBuffer(got.data(), count);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + position));
    EXPECT_EQ(in.Position(), position + count);
  };
  int64_t at = 0;
  // The first three reads end at 65535, so the 20-byte read crosses offset 65536, the same edge
  // that the 65534 + 4 case below crosses. The 200000-byte read then far exceeds that span.
  for (int64_t count : {4, 1, 65530, 20, 200000, 3, 8}) {
    expectAt(at, count);
    at += count;
  }
  expectAt(10, 100);              // back within what was read
  expectAt(299990, 10);           // to the end
  expectAt(65534, 4);             // across the buffer's edge
  expectAt(1000, 150000);         // more than a buffer from the middle of one
  in.SetPosition(int64_t(bytes.size()) - 2);
  uint8_t tail[4];
  // Near the end, Read returns the 2 bytes that exist instead of throwing; with nothing left,
  // ReadInt32 then throws.
  EXPECT_EQ(in.Read(tail, 4), 2);
  EXPECT_THROW(in.ReadInt32(), EReadError);
  EXPECT_EQ(in.Remaining(), 0);
  // The reader takes no writes, and reports that as a count of 0.
  EXPECT_EQ(in.Write(tail, 1), 0);
}
