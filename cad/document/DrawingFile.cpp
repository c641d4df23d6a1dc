// The drawing file: the whole drawing (settings, background bitmap, user data,
// layers and every shape record) written to and read from a stream or a file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "components/Services.h"
#include "control/CAD.h"
#include "document/SafeFile.h"
#include "document/StreamHelpers.h"
#include "io/TextUtils.h"

namespace {

[[noreturn]] void Damaged(const char* what) { throw EReadError(std::string("Damaged drawing file: ") + what); }

static_assert(kMaxDrawingSide == QWIDGETSIZE_MAX, "a stored page side is one a control takes");

// The page side a file stores: the control's side at zoom 1. At a zoom above 1 a
// control stops at its largest side and shows a part of its page; the page's own
// millimetres then give the side.
int64_t StoredPageSide(int Pixels, uint32_t MM, long double Zoom) {
  if (Zoom > 1 && Pixels >= kMaxDrawingSide) {
    const int ppi = Screen->PixelsPerInch() > 0 ? Screen->PixelsPerInch() : 96;
    return Round(std::min<long double>((long double)MM * ppi / 25.4L, kMaxDrawingSide + 1.0L));
  }
  return Round(std::min<long double>(Pixels / Zoom, kMaxDrawingSide + 1.0L));
}

std::string ShapeLabel(const TShapeList& Shapes, int Position) {
  const TMyShape* s = Position >= 0 && Position < static_cast<int>(Shapes.size()) ? Shapes[Position].get() : nullptr;
  if (!s) return "shape number " + std::to_string(Position);
  return s->Name().empty() ? "shape number " + std::to_string(s->Number) : s->Name();
}

// What a broken reference means to the user, ending in why it stops the save.
std::string ReferenceFaultText(const TShapeList& Shapes, const TReferenceFault& F) {
  using K = TReferenceFault;
  const std::string shape = ShapeLabel(Shapes, F.Shape);
  const std::string named = ShapeLabel(Shapes, F.Named);
  const bool itself = F.Named == F.Shape;
  std::string what;
  switch (F.Kind) {
    case K::None:
      return std::string();
    case K::TooDeep:
      return "its groups are nested more than " + std::to_string(kMaxGroupDepth) +
             " levels deep, and a drawing file opens no deeper groups";
    case K::MemberOutside:
      what = itself ? shape + " lists itself as its own member" : shape + " lists a member that is not in the drawing";
      break;
    case K::LinkLineOutside:
      what = itself ? shape + " lists itself as a link line attached to it"
                    : shape + " lists an attached link line that is not in the drawing";
      break;
    case K::ParentOutside:
      what = itself ? shape + " is its own parent" : "the parent of " + shape + " is not in the drawing";
      break;
    case K::LinkEndOutside:
      what = itself ? "an end of the link line " + shape + " is attached to the line itself"
                    : "an end of the link line " + shape + " is attached to a shape that is not in the drawing";
      break;
    case K::LinkEndPointMissing:
      what = "an end of the link line " + shape + " is attached to a link point that " + named + " does not have";
      break;
    case K::LinkLineUnlisted:
      what = "the link line " + shape + " is attached to " + named + ", which does not list it among its link lines";
      break;
    case K::MemberShared:
      what = F.Also == F.Shape ? named + " is listed twice as a member of " + shape
                               : named + " is a member of two groups, " + ShapeLabel(Shapes, F.Also) + " and " + shape;
      break;
    case K::MemberLoop:
      what = "the groups " + shape + " and " + named + " hold one another as members in a loop";
      break;
    case K::ParentLoop:
      what = "the parents of " + shape + " lead round in a circle back to it";
      break;
  }
  return what + ", and the file would not open as it was saved";
}

// A drawing whose file would not open again, or not as it is, is not saved:
// nothing is written. The reason, for messages; empty when it saves.
std::string WhyNotSaved(const TMyCAD& CAD) {
  if (CAD.Layers.size() > TMyCAD::MaxLayers)
    return "it has " + std::to_string(CAD.Layers.size()) + " layers, and a drawing file holds no more than " +
           std::to_string(TMyCAD::MaxLayers);
  const TShapeList& shapes = CAD.Shapes;
  for (size_t i = 0; i < shapes.size(); ++i) {
    // A place a host emptied has no record to write.
    if (!shapes[i]) return "place " + std::to_string(i) + " of its shape list holds no shape";
    if (!ShapeNumberLoads(shapes[i]->Number))
      return ShapeLabel(shapes, static_cast<int>(i)) + " has the number " + std::to_string(shapes[i]->Number) +
             ", which a drawing file does not hold";
  }
  return ReferenceFaultText(shapes, FindReferenceFault(shapes));
}

void TellNotSaved(const std::string& Why) {
  MessageBox("Error!The drawing was not saved: " + Why + "!", "", MB_OK | MB_ICONERROR);
}

}  // namespace

bool TMyCAD::WriteStringChars(TStream& Stream, const std::string& S, int Len) {
  return ::WriteStringChars(Stream, S, Len);
}

bool TMyCAD::WriteBitmapToStream(TStream& Stream, TBitmap* Bitmap) { return WriteBitmapBlock(Stream, Bitmap); }

bool TMyCAD::ReadBitmapFromStream(TStream& Stream, std::unique_ptr<TBitmap>& Bitmap) {
  return ReadBitmapBlock(Stream, Bitmap);
}

bool TMyCAD::SaveToStream(TStream& Stream) {
  // Texts longer than the file keeps are written shortened; the user hears which.
  TShortenedTexts shortened;
  if (const std::string why = WhyNotSaved(*this); !why.empty()) {
    TellNotSaved(why);
    return false;
  }
  if (!WriteDrawing(Stream)) return false;
  shortened.Tell();
  return true;
}

bool TMyCAD::WriteDrawing(TStream& Stream) {
  try {
    WriteDrawingHeader(Stream);
    Stream.WriteInt32(FColorOfBackGround);
    // A zoom that is no scale at all stores the size as shown, as shapes treat it.
    const long double zoom = (FZoom > 0 && std::isfinite(FZoom)) ? FZoom : 1.0;
    // The control refuses a page larger than drawings hold; the bound here only
    // keeps a file loadable whatever happens.
    const int64_t width = std::clamp<int64_t>(StoredPageSide(Width(), FPageWidth, zoom), 0, kMaxDrawingSide);
    const int64_t height = std::clamp<int64_t>(StoredPageSide(Height(), FPageHeight, zoom), 0, kMaxDrawingSide);
    Stream.WriteInt32(static_cast<int32_t>(width));
    Stream.WriteInt32(static_cast<int32_t>(height));
    Stream.WriteUInt8(FTheUNIT);
    const TBitmap* background = (FBkBitmap && !FBkBitmap->Empty()) ? FBkBitmap.get() : nullptr;
    if (!WriteBitmapBlock(Stream, background)) throw EWriteError("Stream write error");
    Stream.WriteInt32(FBkBitmapMode);
    Stream.WriteDouble(FRatio);
    Stream.WriteInt32(Tag());
    TShortenedTexts::SetOwner("the drawing");
    WriteUserDataPairs(Stream, FUserData->Items);
    // The count is a byte's worth wherever drawings keep it; a drawing with more is
    // not saved (WhyNotSaved).
    const size_t layers = std::min(Layers.size(), MaxLayers);
    Stream.WriteInt32(static_cast<int32_t>(layers));
    for (size_t i = 0; i < layers; ++i) {
      TShortenedTexts::SetOwner("layer " + Layers[i].Name);
      WriteCountedString(Stream, Layers[i].Name, "Name");
      Stream.WriteInt32(Layers[i].Id);
      Stream.WriteInt32(Layers[i].Visible ? 1 : 0);
    }
    Stream.WriteInt32(CurrentLayerId);
    Stream.WriteInt32(static_cast<int32_t>(Shapes.size()));
    for (const auto& shape : Shapes) {
      WriteClassNameField(Stream, shape->ClassName());
      const std::string& name = shape->Name();
      TShortenedTexts::SetOwner(name.empty() ? "shape number " + std::to_string(shape->Number) : name);
      shape->WriteToStream(Stream);
    }
    return true;
  } catch (...) {
    return false;
  }
}

void TMyCAD::ReadDrawingSettings(TStream& Stream, TDrawingSettings& Settings) {
  Settings.Background = Stream.ReadInt32();
  Settings.Read = TDrawingSettings::kBackground;
  const int32_t width = Stream.ReadInt32();
  const int32_t height = Stream.ReadInt32();
  if (width < 0 || height < 0 || width > kMaxDrawingSide || height > kMaxDrawingSide) Damaged("drawing size");
  Settings.Width = width;
  Settings.Height = height;
  Settings.Read = TDrawingSettings::kSize;
  Settings.Unit = static_cast<TUnits>(ReadEnumByte(Stream, inch));
  Settings.Read = TDrawingSettings::kUnit;

  if (!ReadBitmapBlock(Stream, Settings.Bitmap)) Damaged("background bitmap");
  // Converted to what the background keeps while reading: taking it on then only copies it.
  if (Settings.Bitmap) Settings.Bitmap->SetPixelFormat(pf24bit);
  Settings.Read = TDrawingSettings::kBitmap;
  const int32_t mode = Stream.ReadInt32() & 0xFF;
  if (mode > LeftTop) Damaged("bitmap mode");
  Settings.BitmapMode = static_cast<TBkBitmapMode>(mode);
  Settings.Read = TDrawingSettings::kBitmapMode;
  const double ratio = Stream.ReadDouble();
  if (!std::isfinite(ratio)) Damaged("ratio");
  Settings.Ratio = ratio;
  Settings.Read = TDrawingSettings::kRatio;
}

void TMyCAD::ApplyDrawingSettings(TDrawingSettings& Settings, bool GrowOnly) {
  // The background first: it is the one setting whose copy may fail for want of memory.
  if (Settings.Read >= TDrawingSettings::kBitmap) SetBkBitmap(Settings.Bitmap.get());  // null empties it
  Settings.Bitmap.reset();
  if (Settings.Read >= TDrawingSettings::kBackground) FColorOfBackGround = Settings.Background;
  if (Settings.Read >= TDrawingSettings::kSize) {
    if (!GrowOnly || Settings.Width > Width()) SetWidth(Settings.Width);
    if (!GrowOnly || Settings.Height > Height()) SetHeight(Settings.Height);
  }
  if (Settings.Read >= TDrawingSettings::kUnit) FTheUNIT = Settings.Unit;
  if (Settings.Read >= TDrawingSettings::kBitmapMode) SetBkBitmapMode(Settings.BitmapMode);
  if (Settings.Read >= TDrawingSettings::kRatio) SetRatio(Settings.Ratio);
}

bool TMyCAD::LoadFromStream(TStream& Stream) {
  TFlagScope loading(Loading);
  bool ok = false;
  try {
    ClipboardShapes.clear();
    FZoom = 1.0;  // stored without the setter: the control keeps its size until the file gives one
    ClearSelection();
    RequestRepaint();
    ClearShapes();
    Layers.clear();
    // The drawing's user data are the file's, not a mixture with the previous drawing's.
    FUserData->Clear();

    Stream.SetPosition(0);
    FormatTag = ReadDrawingHeader(Stream);

    {
      // What was read of the settings stays when the rest of them is damaged.
      TDrawingSettings settings;
      try {
        ReadDrawingSettings(Stream, settings);
      } catch (...) {
        ApplyDrawingSettings(settings, false);
        throw;
      }
      ApplyDrawingSettings(settings, false);
    }

    if (FrameHasTagAndUserData(FormatTag)) {
      SetTag(Stream.ReadInt32());
      std::unordered_set<std::string> keys;
      for (TUserDataRecord& r : ReadUserDataPairs(Stream))
        if (keys.insert(r.Key).second) FUserData->Items.push_back(std::move(r));
    }

    const int32_t layerCount = ReadCount(Stream, kLayerRecordMinBytes);
    if (size_t(layerCount) > MaxLayers) Damaged("layer count");
    for (int32_t i = 0; i < layerCount; ++i) {
      LayerRec layer = ReadLayerRecord(Stream);
      // Ids are handed out upwards from 0; the next id must still fit.
      if (layer.Id < 0 || layer.Id == std::numeric_limits<int32_t>::max()) Damaged("layer id");
      Layers.push_back(std::move(layer));
    }
    CurrentLayerId = Stream.ReadInt32();

    const int32_t shapeCount = ReadCount(Stream, kShapeMinBytes);
    // Shapes need a layer; a file without one is damaged, not a reason to stop.
    if (shapeCount > 0 && Layers.empty()) Damaged("shapes without layers");
    Shapes.reserve(static_cast<size_t>(shapeCount));
    for (int32_t i = 0; i < shapeCount; ++i) {
      std::unique_ptr<TMyShape> shape = ReadShapeWithClassName(Stream, *this);
      if (!ShapeNumberLoads(shape->Number)) Damaged("shape number");
      shape->GetBoundsPoint(4, shape->Centre);
      Shapes.emplace_back();
      if (!AddShapeAt(i, shape, true)) {
        Shapes.pop_back();
        Damaged("shape list");
      }
    }
    ok = true;
  } catch (...) {
    ok = false;
  }

  // Whatever was read stays, so it must be consistent and safe to use.
  try {
    while (!Shapes.empty() && !Shapes.back()) Shapes.pop_back();
    if (!CheckShapeReferences(Shapes)) ok = false;
    int32_t maxNumber = 0;
    for (const auto& s : Shapes) maxNumber = std::max(maxNumber, s->Number);
    NextShapeNumber = maxNumber + 1;
    int32_t maxLayerId = 0;
    for (const LayerRec& l : Layers) maxLayerId = std::max(maxLayerId, l.Id);
    NextLayerId = maxLayerId + 1;
    RequestRepaint();
    ClearUndo();
  } catch (...) {
    ok = false;
  }
  return ok;
}

bool TMyCAD::SaveToFile(const std::string& FileName) {
  // EFCreateError (no file can be created under that name) reaches the caller; a
  // failed write, or no room for a temporary beside an existing file, gives False
  // and leaves the old file and Modified as they were.
  if (const std::string why = WhyNotSaved(*this); !why.empty()) {
    TellNotSaved(why);
    return RefuseFileWrite(FileName, why);
  }
  TShortenedTexts shortened;
  const bool ok = ReplaceFileSafely(FileName, [&](const std::string& path) {
    TFileStream file(path, fmCreate);
    // Found fit to save above: the check is not run a second time.
    if (!WriteDrawing(file)) return false;
    try {
      file.Close();
    } catch (const EStreamError&) {
      return false;
    }
    return true;
  });
  if (ok) Modified = false;
  if (ok) shortened.Tell();
  return ok;
}

bool TMyCAD::LoadFromFile(const std::string& FileName) {
  if (!IsDrawingFile(FileName)) return false;
  try {
    // Read from the file as it goes: the drawing may hold one picture that the file
    // stores once per shape, so the file can be many times larger than the drawing.
    TBufferedFileReader file(FileName);
    ClearShapes();
    return LoadFromStream(file);
  } catch (...) {
    return false;
  }
}

bool TMyCAD::IsDrawingFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  return Trim(file.ReadBytes(64)) == kDrawingSignature;
}
