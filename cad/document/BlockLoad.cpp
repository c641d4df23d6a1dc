// Block import: the shapes of a drawing file added on top of the current drawing,
// read first into the internal clipboard list and then pasted in place as one
// undo step. The file's drawing settings replace the current ones.

#include "control/CAD.h"
#include "document/StreamHelpers.h"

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

}  // namespace

bool TMyCAD::ReadBlockFromStream(TStream& Stream, uint8_t Mode) {
  // The drawing's own shapes keep their names and captions: nothing here needs
  // them out of the way, since pasted shapes get fresh names of their own.
  TFlagScope loading(Loading);
  ClipboardShapes.clear();
  FZoom = 1.0;  // stored without the setter: the control keeps its size
  ClearSelection();
  RequestRepaint();

  bool ok = false;
  try {
    Stream.SetPosition(0);
    FormatTag = ReadDrawingHeader(Stream);

    // The block's settings replace the drawing's, but the control only ever grows.
    ReadDrawingSettings(Stream, true);

    if (FrameHasTagAndUserData(FormatTag)) {
      SetTag(Stream.ReadInt32());
      for (const TUserDataRecord& r : ReadUserDataPairs(Stream)) FUserData->Add(r.Key, r.Value);
    }

    const int32_t layerCount = ReadCount(Stream, kLayerRecordMinBytes);
    if (layerCount > 255) Damaged("layer count");
    std::vector<LayerRec> blockLayers;
    for (int32_t i = 0; i < layerCount; ++i) blockLayers.push_back(ReadLayerRecord(Stream));
    (void)Stream.ReadInt32();  // the block's current layer means nothing here

    const int32_t shapeCount = ReadCount(Stream, kShapeMinBytes);
    for (int32_t i = 0; i < shapeCount; ++i) ClipboardShapes.push_back(ReadShapeWithClassName(Stream, *this));
    // Groups and link lines refer to positions within the block; the paste
    // translates them, so they must pass the checks a drawing passes.
    if (!CheckBlockReferences()) Damaged("references between shapes");

    if (Mode == 0) {
      for (const auto& c : ClipboardShapes) c->LayerId = CurrentLayerId;
    } else if (Mode == 1) {
      // Drawing layer k takes the shapes of block layer k; block layers beyond the
      // drawing's arrive as new layers.
      for (size_t k = Layers.size(); k < blockLayers.size(); ++k) AddLayer("Block" + blockLayers[k].Name, true);
      for (const auto& c : ClipboardShapes) {
        const int32_t id = GetLayerIdByIndex(BlockLayerPosition(blockLayers, c->LayerId));
        // A shape matched to no layer of the drawing would be kept but never shown
        // nor picked; it goes onto the current layer instead.
        c->LayerId = id >= 0 ? id : CurrentLayerId;
      }
    }

    ClearUndo();
    for (const auto& c : ClipboardShapes) {
      c->StyleChanged(c->Pen());
      c->StyleChanged(c->Brush());
      c->UpdateGradient();
    }
    ok = true;
  } catch (...) {
    ClipboardShapes.clear();
    ok = false;
  }
  return ok;
}

bool TMyCAD::CheckBlockReferences() {
  // The checks of a link line consult the shapes it names in the control's list:
  // the block's shapes stand in that list while they are checked.
  struct TSwapped {
    std::vector<std::unique_ptr<TMyShape>>& A;
    std::vector<std::unique_ptr<TMyShape>>& B;
    TSwapped(std::vector<std::unique_ptr<TMyShape>>& X, std::vector<std::unique_ptr<TMyShape>>& Y) : A(X), B(Y) {
      std::swap(A, B);
    }
    ~TSwapped() { std::swap(A, B); }
  } swapped(Shapes, ClipboardShapes);
  return CheckShapeReferences(Shapes);
}

bool TMyCAD::LoadBlockFromFile(const std::string& FileName, uint8_t Mode) {
  Modified = true;
  if (!IsDrawingFile(FileName)) return false;
  bool result = false;
  try {
    TFileStream file(FileName, fmOpenRead);
    result = ReadBlockFromStream(file, Mode);
    if (result) result = PasteBlock();
  } catch (...) {
    result = false;
  }
  ClipboardShapes.clear();
  return result;
}
