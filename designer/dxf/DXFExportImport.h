// The DXF import: TDXF2DImport turns the two-dimensional content of an ASCII DXF
// file into shapes and layers of a drawing control. ImportDxfFile is the entry
// point for hosts: one call imports one file into the drawing that is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DXFRead.h"
#include "DxfText.h"
#include "io/SysUtils.h"
#include "routines/Geometry.h"

class TFont;
class TMyCAD;
class TMyShape;

// Raised by the import for a file it cannot read; the shapes added before it
// stay in the drawing.
class EDxfError : public Exception {
 public:
  using Exception::Exception;
};

// The messages of EDxfError.
extern const char* const kInvalidDxfFile;  // "Invalid DXF file."
extern const char* const kBinaryDxfFile;   // binary DXF, refused before anything is read
extern const char* const kNoLayerForDxf;   // the drawing has no layer to put shapes on

class TDXF2DImport {
 public:
  // Reads the file (EFOpenError when it cannot be opened) for Target, which must
  // outlive the importer.
  TDXF2DImport(const std::string& FileName, TMyCAD* ATarget);
  TDXF2DImport(TDxfBytes Bytes, TMyCAD* ATarget);
  ~TDXF2DImport();
  TDXF2DImport(const TDXF2DImport&) = delete;
  TDXF2DImport& operator=(const TDXF2DImport&) = delete;

  // Reads the whole file into Target: the header's extents and scale, the
  // layers, the first drawable block and the entities. No undo step is recorded
  // and no shape event fires. EDxfError ends it (see above).
  void Import();

  // File coordinates to screen pixels of Target: (x + OffsetX) * ScaleX and
  // (y + OffsetY) * ScaleY, kept within what a single-precision point holds.
  TMyPoint TransformPoint(double X, double Y) const;

  // What the import had to change to fit the drawing, for the user: texts and
  // layer names longer than a drawing file keeps, which were shortened on a
  // character boundary. Empty when nothing was.
  std::string Report() const;
  int TextsShortened = 0;
  int LayerNamesShortened = 0;

  TDXFRead& Reader() { return *FReader; }
  TMyCAD* Target() const { return FTarget; }
  TFont* TextFont() const { return FTextFont.get(); }

  // The header's extents, ordered per axis once read, and the mapping they give.
  TMyPoint ExtMin{-1000, -1000};
  TMyPoint ExtMax{1000, 1000};
  bool ExtentsFound = false;
  float OffsetX = 0;
  float OffsetY = 0;
  float ScaleX = 1;
  float ScaleY = 1;

 private:
  void ReadHeader();
  void ReadTables();
  void ReadBlocks();
  void ReadEntities();
  void SkipSection();
  // The reader stands on the end of the section (or of the file).
  bool AtSectionEnd() const;
  // Collects the next entity into FTable and converts it; nullptr for the types
  // that make no shape. The shape carries the layer its entity named.
  std::unique_ptr<TMyShape> ConvertEntity();
  std::vector<std::unique_ptr<TMyShape>> ReadBlockShapes();
  std::unique_ptr<TMyShape> MakeLine();
  std::unique_ptr<TMyShape> MakeArc();
  std::unique_ptr<TMyShape> MakeCircle();
  std::unique_ptr<TMyShape> MakeEllipse();
  std::unique_ptr<TMyShape> MakeSolid();
  std::unique_ptr<TMyShape> MakeDimension();
  std::unique_ptr<TMyShape> MakePolyline();
  std::unique_ptr<TMyShape> MakeLwPolyline();
  std::unique_ptr<TMyShape> MakeText();
  // Appends the vertices, with the arcs their bulges ask for, and the first
  // vertex again when Closed.
  void AddPolylinePoints(TMyShape& Shape, const std::vector<TDxfVertex>& Vertices, bool Closed) const;
  // Chords for an arc of Radius (file units) over the angle Theta: as few as keep
  // it smooth at its size on the drawing, never finer than 5 degrees; 1 is the
  // straight chord.
  size_t ArcSteps(double Radius, double Theta) const;
  void AddPoint(TMyShape& Shape, double X, double Y) const;
  // The point of two group codes of the current entity.
  void AddTablePoint(TMyShape& Shape, uint16_t XCode, uint16_t YCode) const;
  // The four corners of the axis-parallel box about (CX, CY), in file coordinates.
  void AddBox(TMyShape& Shape, double CX, double CY, double HalfW, double HalfH) const;
  // Makes the entity's layer current when the drawing has it.
  void SelectLayer(const TDxfValue& Name);
  // A text of the file in the drawing's UTF-8, at most what a drawing keeps of
  // it; Shortened counts it when it had to be cut.
  std::string StoredText(const std::string& Raw, int* Shortened) const;
  void AddImported(std::unique_ptr<TMyShape> Shape);

  std::unique_ptr<TDXFRead> FReader;
  TMyCAD* FTarget;
  std::unique_ptr<TFont> FTextFont;
  TDxfTextDecoder FDecoder;
  TDxfEntityTable FTable;
  TDxfEntityTable FVertexTable;
  // The last layer name looked up and the id it gave, while the layers stay as they are.
  std::string FLayerName;
  int FLayerId = -1;
  size_t FLayerCount = 0;
  bool FLayerKnown = false;
};

// Imports the DXF file into the drawing that CAD shows, as the designer's import
// command does after sizing the control (1500 x 1500 pixels): the extents fill
// the control's size. False with the reason in ErrorMessage when the file cannot
// be opened or read; the shapes added before a failure stay in the drawing.
// Report, when given, receives the importer's Report (also after a failure).
bool ImportDxfFile(TMyCAD& CAD, const std::string& FileName, std::string& ErrorMessage,
                   std::string* Report = nullptr);
