// Writes shape-library files from drawings made by code. Nothing else in the
// system writes libraries; this is how the libraries that ship with a program
// are made at build time.
#pragma once

#include <string>

#include "io/Streams.h"
#include "control/CAD.h"

class TShapeLibWriter {
 public:
  // A library of the newest version, without entries.
  TShapeLibWriter();

  // Appends the shapes of Drawing as one entry. Their extent is the box around
  // all their points; each point is stored as a fraction of it, as readers expect.
  // Shapes of class TMyLinkPoint become the connection points of the block. The
  // drawing is left as it was. False (nothing appended) for a drawing without
  // shapes, a name longer than 255 bytes or a name already used.
  bool AddEntry(const std::string& Name, TMyCAD& Drawing, const TUserData* UserData = nullptr);

  // Writes the whole library through a temporary file, replacing FileName only
  // when everything was written; false on any failure.
  bool SaveToFile(const std::string& FileName);

  TMemoryStream& Stream() { return FStream; }
  int EntryCount() const { return static_cast<int>(FNames.size()); }

 private:
  TMemoryStream FStream;
  std::vector<std::string> FNames;
};
