// Block import: the shapes of a drawing file added on top of the current drawing,
// read first into the internal clipboard list and then pasted in place as one
// undo step. The file's drawing settings replace the current ones. The file is
// read and checked whole before anything of the drawing changes, and an import
// that fails after that puts back what it had changed.

#include <algorithm>
#include <utility>

#include "components/Services.h"
#include "control/CAD.h"
#include "control/Undo.h"
#include "document/StreamHelpers.h"

// A block file as read, before any of it reaches the drawing.
struct TMyCAD::TBlockContent {
  std::string FormatTag;
  TDrawingSettings Settings;
  bool HasTag = false;
  int32_t Tag = 0;
  TArrUserDataRecord UserData;
  std::vector<LayerRec> Layers;
  std::vector<std::unique_ptr<TMyShape>> Shapes;
  // Refused for groups nested deeper than drawing files load.
  bool TooDeep = false;
};

namespace {

[[noreturn]] void Damaged(const char* what) { throw EReadError(std::string("Damaged block file: ") + what); }

// The block layer a shape was stored on: its own id, or for files that kept only
// the id's low byte in the shape, the layer whose id has that low byte. The last
// layer listed wins either way; -1 when none matches.
int BlockLayerPosition(const std::vector<LayerRec>& BlockLayers, int32_t LayerId) {
  for (int k = static_cast<int>(BlockLayers.size()) - 1; k >= 0; --k)
    if (BlockLayers[k].Id == LayerId) return k;
  for (int k = static_cast<int>(BlockLayers.size()) - 1; k >= 0; --k)
    if (BlockLayers[k].Id == (LayerId & 0xFF)) return k;
  return -1;
}

// Puts a list in the control's shape list for a while and back again.
class TSwappedList {
 public:
  TSwappedList(std::vector<std::unique_ptr<TMyShape>>& A, std::vector<std::unique_ptr<TMyShape>>& B) : FA(A), FB(B) {
    std::swap(FA, FB);
  }
  ~TSwappedList() { std::swap(FA, FB); }
  TSwappedList(const TSwappedList&) = delete;
  TSwappedList& operator=(const TSwappedList&) = delete;

 private:
  std::vector<std::unique_ptr<TMyShape>>& FA;
  std::vector<std::unique_ptr<TMyShape>>& FB;
};

}  // namespace

bool TMyCAD::ReadBlockContent(TStream& Stream, TBlockContent& Block) {
  // The drawing's own shapes keep their names and captions: nothing here needs
  // them out of the way, since pasted shapes get fresh names of their own.
  TFlagScope loading(Loading);
  // The records are read under the block's tag; the drawing keeps its own until
  // the block is taken on.
  const std::string tagBefore = FormatTag;
  try {
    Stream.SetPosition(0);
    Block.FormatTag = ReadDrawingHeader(Stream);
    FormatTag = Block.FormatTag;
    ReadDrawingSettings(Stream, Block.Settings);
    if (FrameHasTagAndUserData(Block.FormatTag)) {
      Block.HasTag = true;
      Block.Tag = Stream.ReadInt32();
      Block.UserData = ReadUserDataPairs(Stream);
    }

    const int32_t layerCount = ReadCount(Stream, kLayerRecordMinBytes);
    if (size_t(layerCount) > MaxLayers) Damaged("layer count");
    for (int32_t i = 0; i < layerCount; ++i) Block.Layers.push_back(ReadLayerRecord(Stream));
    (void)Stream.ReadInt32();  // the block's current layer means nothing here

    const int32_t shapeCount = ReadCount(Stream, kShapeMinBytes);
    for (int32_t i = 0; i < shapeCount; ++i) Block.Shapes.push_back(ReadShapeWithClassName(Stream, *this));
    if (NestsTooDeep(Block.Shapes)) {
      Block.TooDeep = true;
      Damaged("groups nested too deeply");
    }
    // Groups and link lines refer to positions within the block; the paste
    // translates them, so they must pass the checks a drawing passes. The checks
    // of a link line consult the shapes it names in the control's list: the
    // block's shapes stand in that list while they are checked.
    {
      TSwappedList swapped(Shapes, Block.Shapes);
      if (!CheckShapeReferences(Shapes)) Damaged("references between shapes");
    }
    for (const auto& c : Block.Shapes) {
      c->StyleChanged(c->Pen());
      c->StyleChanged(c->Brush());
      c->UpdateGradient();
    }
  } catch (...) {
    FormatTag = tagBefore;
    Block.Shapes.clear();
    return false;
  }
  FormatTag = tagBefore;
  return true;
}

void TMyCAD::ApplyBlock(TBlockContent& Block, uint8_t Mode) {
  TFlagScope loading(Loading);
  FormatTag = Block.FormatTag;
  FZoom = 1.0;  // stored without the setter: the control keeps its size
  ClearSelection();
  // The block's settings replace the drawing's, but the control only ever grows.
  ApplyDrawingSettings(Block.Settings, true);
  if (Block.HasTag) {
    SetTag(Block.Tag);
    for (const TUserDataRecord& r : Block.UserData) FUserData->Add(r.Key, r.Value);
  }
  if (Mode == 0) {
    for (const auto& c : Block.Shapes) c->LayerId = CurrentLayerId;
  } else if (Mode == 1) {
    // Drawing layer k takes the shapes of block layer k; block layers beyond the
    // drawing's arrive as new layers.
    for (size_t k = Layers.size(); k < Block.Layers.size(); ++k) AddLayer("Block" + Block.Layers[k].Name, true);
    for (const auto& c : Block.Shapes) {
      const int32_t id = GetLayerIdByIndex(BlockLayerPosition(Block.Layers, c->LayerId));
      // A shape matched to no layer of the drawing would be kept but never shown
      // nor picked; it goes onto the current layer instead.
      c->LayerId = id >= 0 ? id : CurrentLayerId;
    }
  }
  ClearUndo();
  ClipboardShapes = std::move(Block.Shapes);
  RequestRepaint();
}

bool TMyCAD::ReadBlockFromStream(TStream& Stream, uint8_t Mode) {
  TBlockContent block;
  if (!ReadBlockContent(Stream, block)) return false;
  try {
    ApplyBlock(block, Mode);
  } catch (...) {
    ClipboardShapes.clear();
    return false;
  }
  return true;
}

bool TMyCAD::CheckBlockReferences() {
  TSwappedList swapped(Shapes, ClipboardShapes);
  return CheckShapeReferences(Shapes);
}

bool TMyCAD::LoadBlockFromFile(const std::string& FileName, uint8_t Mode) {
  // Modified is set only once the block is in: a refused import changes nothing.
  if (!IsDrawingFile(FileName)) return false;
  TBlockContent block;
  try {
    TFileStream file(FileName, fmOpenRead);
    if (!ReadBlockContent(file, block)) {
      if (block.TooDeep) RefuseDeepGroups();
      return false;
    }
  } catch (...) {
    return false;
  }
  // Shapes with no layer to go onto are refused before anything changes.
  if (!block.Shapes.empty() && Layers.empty() && !(Mode == 1 && !block.Layers.empty())) {
    MessageBox("Error!There is no Layer!", "", MB_OK | MB_ICONERROR);
    return false;
  }

  // What the import changes, kept so that an import that fails half-way (for want
  // of memory, say) leaves the drawing as it was.
  struct TKept {
    TColor Background;
    int Width, Height;
    uint32_t PageWidth, PageHeight;
    TPageStyle PageStyle;
    TUnits Unit;
    TBitmap Bitmap;
    TBkBitmapMode BitmapMode;
    double Ratio;
    int32_t Tag;
    TArrUserDataRecord UserData;
    std::string FormatTag;
    double Zoom;
    std::vector<LayerRec> Layers;
    int CurrentLayerId, NextLayerId;
    TArrMyShape Selection;
    TMyShape* ActiveShape;
    int ShapeCount;
    int32_t NextShapeNumber;
  } kept{FColorOfBackGround, Width(), Height(), FPageWidth, FPageHeight, FPageStyle, FTheUNIT, TBitmap(),
         FBkBitmapMode, FRatio, Tag(), FUserData->Items, FormatTag, FZoom, Layers, CurrentLayerId, NextLayerId,
         Selection, ActiveShape, GetShapeCount(), NextShapeNumber};
  kept.Bitmap.Assign(*FBkBitmap);
  // The history and the clipboard step aside rather than go: they come back on failure.
  std::vector<TSavedShape> undo = std::exchange(UndoStore, {});
  std::vector<std::unique_ptr<TMyShape>> clipboard = std::exchange(ClipboardShapes, {});

  bool result = false;
  try {
    ApplyBlock(block, Mode);
    result = PasteBlock();
  } catch (...) {
    result = false;
  }
  ClipboardShapes.clear();
  if (result) {
    Modified = true;
    return true;
  }

  try {
    if (GetShapeCount() > kept.ShapeCount) {
      std::vector<char> going(Shapes.size(), 0);
      std::fill(going.begin() + kept.ShapeCount, going.end(), 1);
      RemoveShapesAt(going);
    }
    NextShapeNumber = kept.NextShapeNumber;
    ClipboardShapes = std::move(clipboard);
    UndoStore = std::move(undo);
    Layers = std::move(kept.Layers);
    CurrentLayerId = kept.CurrentLayerId;
    NextLayerId = kept.NextLayerId;
    FUserData->Items = std::move(kept.UserData);
    SetTag(kept.Tag);
    FormatTag = std::move(kept.FormatTag);
    FZoom = kept.Zoom;
    FColorOfBackGround = kept.Background;
    FTheUNIT = kept.Unit;
    FBkBitmapMode = kept.BitmapMode;
    FRatio = kept.Ratio;
    FBkBitmap->Assign(kept.Bitmap);
    // The size goes back as it was, with the page it was derived from.
    if (Width() != kept.Width || Height() != kept.Height) {
      const bool wasBusy = std::exchange(Busy, true);
      try {
        SetWidth(kept.Width);
        SetHeight(kept.Height);
      } catch (...) {
      }
      Busy = wasBusy;
      FPageWidth = kept.PageWidth;
      FPageHeight = kept.PageHeight;
      FPageStyle = kept.PageStyle;
    }
    Selection = std::move(kept.Selection);
    ActiveShape = kept.ActiveShape;
  } catch (...) {
  }
  RequestRepaint();
  return false;
}
