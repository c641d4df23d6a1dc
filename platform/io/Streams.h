// Byte streams with the platform's semantics: little-endian values, reads that
// throw EReadError when fewer bytes remain than asked for, and the 80-bit extended
// real that drawing files store.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/SysUtils.h"

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes, returns how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes, returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t size);
  int64_t Position();
  void SetPosition(int64_t pos);
  int64_t Remaining();  // Size() - Position(), never negative

  // Whole-or-nothing transfers: EReadError("Stream read error") / EWriteError("Stream write error"),
  // the latter followed by the system's reason when the stream knows one (a full disk).
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // The system's error of the last write that fell short, 0 when none is known.
  virtual int LastWriteErrno() const { return 0; }
  // Copies count bytes from source (all of it from its start when count is 0); returns the count.
  int64_t CopyFrom(TStream& source, int64_t count);

  // Little-endian primitives over ReadBuffer/WriteBuffer.
  uint8_t ReadUInt8();
  int8_t ReadInt8();
  uint16_t ReadUInt16();
  int16_t ReadInt16();
  uint32_t ReadUInt32();
  int32_t ReadInt32();
  int64_t ReadInt64();
  float ReadSingle();
  double ReadDouble();
  long double ReadExtended();  // 10 bytes, decoded by hand (see DecodeExtended)
  bool ReadBool();             // one byte, non-zero is true
  std::string ReadBytes(int64_t count);  // count checked against Remaining() first
  void WriteUInt8(uint8_t v);
  void WriteInt8(int8_t v);
  void WriteUInt16(uint16_t v);
  void WriteInt16(int16_t v);
  void WriteUInt32(uint32_t v);
  void WriteInt32(int32_t v);
  void WriteInt64(int64_t v);
  void WriteSingle(float v);
  void WriteDouble(double v);
  void WriteExtended(long double v);
  void WriteBool(bool v);
  void WriteBytes(const std::string& bytes);
};

// The 80-bit extended real (sign, 15-bit exponent, 64-bit mantissa with explicit
// integer bit), independent of the host's long double layout.
long double DecodeExtended(const uint8_t bytes[10]);
void EncodeExtended(long double v, uint8_t bytes[10]);

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  void Clear();
  const uint8_t* Memory() const { return FData.data(); }
  const std::vector<uint8_t>& Bytes() const { return FData; }
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& dest);
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// Read-only view over bytes the caller keeps alive (fuzzers, blobs): no copy.
class TBytesStream : public TStream {
 public:
  TBytesStream(const uint8_t* data, int64_t size) : FData(data), FSize(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;  // always 0
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }

 private:
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPosition = 0;
};

enum TFileMode : uint16_t { fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002, fmCreate = 0xFF00 };

class TFileStream : public TStream {
 public:
  // fmCreate creates or truncates (EFCreateError on failure); the others open an
  // existing file (EFOpenError). File names are UTF-8.
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  // Flushes to disk; false when the data could not be written completely.
  bool Flush();
  // Flushes to disk and closes the file, raising EWriteError when any of the data
  // did not reach it (a full disk often shows only here). Every writer of a whole
  // file ends with it: the destructor's close cannot report anything. Nothing may
  // be read or written afterwards.
  void Close();
  const std::string& FileName() const { return FFileName; }

 private:
  // stdio needs a flush or seek between a write and a following read (and back).
  enum TLastOp : uint8_t { loNone, loRead, loWrite };
  void SwitchTo(TLastOp op);
  void RequireOpen() const;
  int LastWriteErrno() const override { return FWriteErrno; }

  std::FILE* FFile = nullptr;
  int FWriteErrno = 0;
  std::string FFileName;
  TLastOp FLastOp = loNone;
  // Kept here rather than asked of the system: readers ask for the position and the
  // size before nearly every field, and each question would be a system call.
  int64_t FPosition = 0;
  int64_t FSize = -1;  // -1 until known
};

// Reads a file through a buffer of its own: readers of drawing files ask for a few
// bytes at a time, and a call into the system's file functions per field costs more
// than the field. Large reads go straight to the file. Read-only (EFOpenError as
// TFileStream when the file cannot be opened); the file must not change meanwhile.
class TBufferedFileReader : public TStream {
 public:
  explicit TBufferedFileReader(const std::string& fileName);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;  // always 0
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }

 private:
  TFileStream FFile;
  int64_t FSize;
  std::vector<uint8_t> FBuffer;
  int64_t FBufferStart = 0;  // the file position of FBuffer[0]
  size_t FFill = 0;          // bytes of FBuffer that hold the file
  size_t FAt = 0;            // the reading position within FBuffer
};
