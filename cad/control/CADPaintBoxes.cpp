// The paint boxes of the drawing control: how far each shape paints, in screen
// pixels, and the index of them that a partial repaint culls by, kept up to date
// with the shapes as they change.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "control/CAD.h"
#include "control/PaintBoxes.h"
#include "control/PickIndex.h"

namespace {

// A box in screen pixels, grown by each part a shape paints.
struct TPixelBox {
  double Left, Top, Right, Bottom;
  bool Empty = true;
  void Add(double l, double t, double r, double b) {
    if (Empty) {
      Left = l, Top = t, Right = r, Bottom = b;
      Empty = false;
      return;
    }
    Left = std::min(Left, l), Top = std::min(Top, t);
    Right = std::max(Right, r), Bottom = std::max(Bottom, b);
  }
};

}  // namespace

// The caption a shape shows, as the paint box measures it: its longest line in
// bytes, its number of lines and the most tabs in a line; false when it shows none.
static bool CaptionExtent(const TMyShape& s, size_t& Longest, int& Lines, size_t& Tabs) {
  if (!s.CaptionShow()) return false;
  if (const size_t info = s.BoxInfoLength()) {
    Longest = info;
    Lines = 1;
    Tabs = s.BoxInfoTabs();
    return true;
  }
  // Without Info, the lines of MultiInfo once the list is made.
  if (!s.HasMultiInfo()) return false;
  Lines = s.MultiInfoCount();
  if (Lines == 0) return false;
  Longest = 0;
  Tabs = 0;
  for (int i = 0; i < Lines; ++i) {
    const std::string& line = s.MultiInfoLine(i);
    Longest = std::max(Longest, line.size());
    Tabs = std::max(Tabs, size_t(std::count(line.begin(), line.end(), '\t')));
  }
  return true;
}

// A tab takes the text on to the next stop, at most this many pixels on at any zoom.
constexpr double kTabReach = 80;

// The least and greatest X and Y of points, gathered over one array or more. A
// pass over every shape's box after a host's Invalidate works these out for each
// shape, so two points are taken at a time where the processor can.
class TPointExtremes {
 public:
  void Add(const TArrMyPoint& points) {
    const size_t n = points.size();
    if (n == 0) return;
    const float* p = &points[0].X;
#if defined(__SSE2__)
    static_assert(sizeof(TMyPoint) == 2 * sizeof(float));
    // An odd count takes its last point twice, which changes no extreme.
    if (n % 2) Join(Twice(p + 2 * (n - 1)));
    for (size_t i = 0; i + 1 < n; i += 2) Join(_mm_loadu_ps(p + 2 * i));
#else
    for (size_t i = 0; i < n; ++i) Join(p[2 * i], p[2 * i + 1]);
#endif
  }

  // False without points, or when a coordinate is not finite: the extremes then
  // need not bound every point (a NaN compares with nothing).
  bool Get(float& MinX, float& MinY, float& MaxX, float& MaxY) const {
    if (!FAny) return false;
#if defined(__SSE2__)
    const __m128 low = _mm_min_ps(FLow, _mm_movehl_ps(FLow, FLow));
    const __m128 high = _mm_max_ps(FHigh, _mm_movehl_ps(FHigh, FHigh));
    const __m128 all = _mm_movelh_ps(low, high);
    // An infinite extreme minus itself is NaN, as is a NaN.
    const __m128 differ = _mm_sub_ps(all, all);
    if (_mm_movemask_ps(_mm_or_ps(FNaN, _mm_cmpunord_ps(differ, differ))) != 0) return false;
    alignas(16) float out[4];
    _mm_store_ps(out, all);
    MinX = out[0], MinY = out[1], MaxX = out[2], MaxY = out[3];
    return true;
#else
    MinX = FMinX, MinY = FMinY, MaxX = FMaxX, MaxY = FMaxY;
    return FFinite;
#endif
  }

 private:
#if defined(__SSE2__)
  static __m128 Twice(const float* p) {
    const __m128 one = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_movelh_ps(one, one);
  }
  void Join(__m128 v) {
    if (!FAny) {
      FLow = FHigh = v;
      FNaN = _mm_cmpunord_ps(v, v);
      FAny = true;
      return;
    }
    FLow = _mm_min_ps(FLow, v);
    FHigh = _mm_max_ps(FHigh, v);
    FNaN = _mm_or_ps(FNaN, _mm_cmpunord_ps(v, v));
  }
  __m128 FLow, FHigh, FNaN;  // X and Y of two points in each
#else
  void Join(float x, float y) {
    FFinite = FFinite && std::isfinite(x) && std::isfinite(y);
    if (!FAny) {
      FMinX = FMaxX = x, FMinY = FMaxY = y;
      FAny = true;
      return;
    }
    FMinX = std::min(FMinX, x), FMaxX = std::max(FMaxX, x);
    FMinY = std::min(FMinY, y), FMaxY = std::max(FMaxY, y);
  }
  float FMinX = 0, FMinY = 0, FMaxX = 0, FMaxY = 0;
  bool FFinite = true;
#endif
  bool FAny = false;
};

// Everything a shape and its members may paint, in screen pixels and generously
// (double precision is ample for a box with margins of several pixels):
// the points and link points widened by the pen and arrow heads, and the Info text
// around its position. Culling by this box cannot leave holes in a partial repaint.
static void AddOwnPaintBounds(const TMyCAD& cad, const TMyShape& s, TPixelBox& box) {
  const double z = cad.Zoom();
  // The shape's own reach (a line's heads, whose wings grow with the zoom), and the
  // control's arrow length for shapes that may paint marks of that size.
  const TMyShape::TPaintReach reach = s.PaintReach();
  // The pen is as wide at every zoom on screen; the zoomed width stays for the
  // shapes that follow the zoom in what they add around their points.
  const double margin = std::max(std::max(1, s.BoxPenWidth()) * z, s.PenReach()) + 4 +
                        std::max(reach.Slack ? double(cad.ArrowLength()) : 0.0, reach.Scaled * z + reach.Fixed);
  if (reach.Extended) {
    const TMyRect& e = reach.Extent;
    box.Add(e.Left * z - margin, e.Top * z - margin, e.Right * z + margin, e.Bottom * z + margin);
  }
  // At a zoom above 0 each side is monotonic in the points: the box of the points'
  // extremes is the very box of all of them, for finite points, and that of the
  // points and the link points together is the join of the two boxes.
  const bool monotonic = z > 0 && std::isfinite(z) && std::isfinite(margin);
  TPointExtremes extremes;
  float minX, minY, maxX, maxY;
  if (monotonic) {
    extremes.Add(s.Points);
    extremes.Add(s.LinkPoints);
  }
  if (monotonic && extremes.Get(minX, minY, maxX, maxY)) {
    box.Add(minX * z - margin, minY * z - margin, maxX * z + margin, maxY * z + margin);
  } else {
    auto addPoints = [&](const TArrMyPoint& points) {
      if (points.empty()) return;
      if (monotonic) {
        TPointExtremes one;
        one.Add(points);
        if (one.Get(minX, minY, maxX, maxY)) {
          box.Add(minX * z - margin, minY * z - margin, maxX * z + margin, maxY * z + margin);
          return;
        }
      }
      for (const TMyPoint& p : points)
        box.Add(p.X * z - margin, p.Y * z - margin, p.X * z + margin, p.Y * z + margin);
    };
    addPoints(s.Points);
    addPoints(s.LinkPoints);
  }
  size_t longest = 0, tabs = 0;
  int lines = 0;
  if (CaptionExtent(s, longest, lines, tabs)) {
    // An over-estimate: each byte at most one em wide, lines two ems apart.
    const double em = std::abs(static_cast<double>(s.BoxFontSize())) * z + 2;
    const double hw = longest * em + tabs * kTabReach + margin;
    const double hh = lines * em * 2 + margin;
    box.Add(s.InfoPos.X * z - hw, s.InfoPos.Y * z - hh, s.InfoPos.X * z + hw, s.InfoPos.Y * z + hh);
  }
}

static void AddPaintBounds(const TMyCAD& cad, const TMyShape& s, TPixelBox& box, int depth) {
  AddOwnPaintBounds(cad, s, box);
  if (depth > cad.GetShapeCount()) return;  // a group tree that loops (damaged file)
  for (uint32_t index : s.Children) {
    const TMyShape* member = cad.GetShapeByIndex(static_cast<int>(index));
    if (member && member != &s) AddPaintBounds(cad, *member, box, depth + 1);
  }
}

namespace {

// The paint boxes of groups while many boxes are worked out at once: a group's box
// is its own joined with its members' kept ones, so a tree costs its size rather
// than its size times its depth. A tree that loops, or a box that holds NaN (whose
// joins depend on their order), is measured member by member as before.
class TGroupPaintBoxes {
 public:
  explicit TGroupPaintBoxes(const TMyCAD& cad) : FCAD(cad) {}

  void Add(const TMyShape& s, TPixelBox& box) {
    if (s.Children.empty()) return AddOwnPaintBounds(FCAD, s, box);
    bool exact = true;
    const TPixelBox group = Group(s, 0, exact);
    if (!exact) return AddPaintBounds(FCAD, s, box, 0);
    if (!group.Empty) box.Add(group.Left, group.Top, group.Right, group.Bottom);
  }

 private:
  struct TKept {
    TPixelBox Box;
    bool Done = false;
  };

  static bool HasNaN(const TPixelBox& b) {
    return !b.Empty && (std::isnan(b.Left) || std::isnan(b.Top) || std::isnan(b.Right) || std::isnan(b.Bottom));
  }

  TPixelBox Group(const TMyShape& s, int depth, bool& exact) {
    TPixelBox box;
    if (s.Children.empty()) {
      AddOwnPaintBounds(FCAD, s, box);
      exact = exact && !HasNaN(box);
      return box;
    }
    auto [at, fresh] = FKept.try_emplace(&s);
    if (!fresh) {
      exact = exact && at->second.Done;  // met again while its own box is made: a loop
      return at->second.Box;
    }
    AddOwnPaintBounds(FCAD, s, box);
    exact = exact && !HasNaN(box) && depth <= FCAD.GetShapeCount();
    for (uint32_t index : s.Children) {
      if (!exact) break;
      const TMyShape* member = FCAD.GetShapeByIndex(static_cast<int>(index));
      if (!member || member == &s) continue;
      const TPixelBox more = Group(*member, depth + 1, exact);
      if (!more.Empty) box.Add(more.Left, more.Top, more.Right, more.Bottom);
    }
    // The map may have grown meanwhile: the entry is looked up again.
    TKept& kept = FKept[&s];
    kept.Box = box;
    kept.Done = exact;
    return box;
  }

  const TMyCAD& FCAD;
  std::unordered_map<const TMyShape*, TKept> FKept;
};

// The group boxes kept while PaintBoxes or an index update works out many boxes.
thread_local TGroupPaintBoxes* tGroupBoxes = nullptr;

class TGroupBoxesScope {
 public:
  explicit TGroupBoxesScope(const TMyCAD& cad) : FBoxes(cad), FOuter(std::exchange(tGroupBoxes, &FBoxes)) {}
  ~TGroupBoxesScope() { tGroupBoxes = FOuter; }
  TGroupBoxesScope(const TGroupBoxesScope&) = delete;
  TGroupBoxesScope& operator=(const TGroupBoxesScope&) = delete;

 private:
  TGroupPaintBoxes FBoxes;
  TGroupPaintBoxes* FOuter;
};

}  // namespace


bool PaintBoxMeetsRect(const TMyCAD& cad, const TMyShape& s, const TRect& r) {
  TPixelBox box;
  AddPaintBounds(cad, s, box, 0);
  if (box.Empty) return false;
  const TPickBox area = OrderedBox(r);
  return box.Right >= area.Left && box.Left <= area.Right && box.Bottom >= area.Top && box.Top <= area.Bottom;
}

TKeptBox TMyCAD::PaintBoxOf(const TMyShape& s) const {
  TKeptBox e;
  TPixelBox box;
  if (s.Children.empty())
    AddOwnPaintBounds(*this, s, box);
  else if (tGroupBoxes)
    tGroupBoxes->Add(s, box);
  else
    AddPaintBounds(*this, s, box, 0);
  e.Shape = &s;
  if (box.Empty) return e;  // meets no rectangle
  if (std::isfinite(box.Left) && std::isfinite(box.Top) && std::isfinite(box.Right) && std::isfinite(box.Bottom)) {
    e.Kind = TKeptBox::kBox;
    e.Box = TPickBox{box.Left, box.Top, box.Right, box.Bottom};
  } else {
    e.Kind = TKeptBox::kEverywhere;
  }
  return e;
}

// The cache lines from First up to Last (the byte past the end), asked for.
static void AskForSpan(const void* First, const void* Last) {
  const char* from = static_cast<const char*>(First);
  const char* to = static_cast<const char*>(Last);
  for (; from < to; from += 64) AskFor(from);
  if (to > static_cast<const char*>(First)) AskFor(to - 1);
}

// What a paint box reads of the shape object: the fields from InfoPos to the first
// two pointers of Children, which Shape.h keeps together.
static void AskForPaintBoxObject(const TMyShape& s) {
  AskForSpan(&s.InfoPos, reinterpret_cast<const char*>(&s.Children) + 2 * sizeof(void*));
}

// What it reads through the object: the points, and for a caption without Info the
// count of MultiInfo's lines (the pen's width, the font's size and Info's length
// are kept in the object).
static void AskForPaintBoxParts(const TMyShape& s) {
  AskFor(s.Points.data());
  if (!s.LinkPoints.empty()) AskFor(s.LinkPoints.data());
  if (s.CaptionShow() && s.HasMultiInfo() && s.BoxInfoLength() == 0) {
    // The list the shape makes is a TStringList: its count lies in its own fields.
    const TStrings* lines = s.MultiInfoList();
    AskForSpan(lines, reinterpret_cast<const char*>(lines) + sizeof(TStringList));
  }
}

const TMyCAD::TBoxReads TMyCAD::PaintBoxReads{&TMyCAD::PaintBoxOf, AskForPaintBoxObject, AskForPaintBoxParts};

// Each shape of the list in turn, each asked for some shapes ahead: a pass over
// every shape finds them out of the cache, and waiting for each in turn would cost
// several times reading them. Only the lines the box reads are asked for, as the
// memory's bandwidth is what such a pass spends.
template <class A, class P, class F>
static void ForEachShapeAsked(const std::vector<std::unique_ptr<TMyShape>>& Shapes, A&& AskForObject, P&& AskForParts,
                              F&& Each) {
  constexpr size_t kObjectAhead = 24, kPartsAhead = 12;
  const size_t n = Shapes.size();
  for (size_t i = 0; i < std::min(n, kObjectAhead); ++i)
    if (Shapes[i]) AskForObject(*Shapes[i]);
  for (size_t i = 0; i < std::min(n, kPartsAhead); ++i)
    if (Shapes[i]) AskForParts(*Shapes[i]);
  for (size_t i = 0; i < n; ++i) {
    if (i + kObjectAhead < n && Shapes[i + kObjectAhead]) AskForObject(*Shapes[i + kObjectAhead]);
    if (i + kPartsAhead < n && Shapes[i + kPartsAhead]) AskForParts(*Shapes[i + kPartsAhead]);
    Each(i, Shapes[i].get());
  }
}

// The paint box's reads as callables: a pass over every shape calls them directly,
// which lets it inline them.
constexpr auto kAskForPaintBoxObject = [](const TMyShape& s) { AskForPaintBoxObject(s); };
constexpr auto kAskForPaintBoxParts = [](const TMyShape& s) { AskForPaintBoxParts(s); };

template <class F>
void TMyCAD::EachBox(const TBoxReads& Reads, F&& Each) const {
  auto pass = [&](auto&& BoxOf, auto&& AskForObject, auto&& AskForParts) {
    ForEachShapeAsked(Shapes, AskForObject, AskForParts,
                      [&](size_t i, const TMyShape* s) { Each(i, s ? BoxOf(*s) : TKeptBox{}); });
  };
  // The paint box's reads are called directly, so that the pass inlines them.
  if (&Reads == &PaintBoxReads)
    pass([this](const TMyShape& s) { return PaintBoxOf(s); }, kAskForPaintBoxObject, kAskForPaintBoxParts);
  else
    pass([&](const TMyShape& s) { return (this->*Reads.BoxOf)(s); }, Reads.Object, Reads.Parts);
}

std::vector<TKeptBox> TMyCAD::BoxesOf(const TBoxReads& Reads) const {
  std::vector<TKeptBox> boxes(Shapes.size());
  EachBox(Reads, [&](size_t i, const TKeptBox& e) { boxes[i] = e; });
  return boxes;
}

std::vector<TKeptBox> TMyCAD::PaintBoxes() const {
  const TGroupBoxesScope groups(*this);
  return BoxesOf(PaintBoxReads);
}

bool TMyCAD::RefreshIndex(TPickIndex& Index, const TBoxReads& Reads, std::vector<TKeptBox>* Changed) {
  const size_t n = Shapes.size();
  if (Index.KeptCount() > n) return Index.Update(BoxesOf(Reads), Changed);
  // After a host's Invalidate nearly every box is as kept: each is compared in place,
  // and only those that differ are written and moved. Past as many as make a rebuild
  // cheaper, every entry is collected for one.
  const std::vector<TKeptBox>& kept = Index.KeptEntries();
  const size_t limit = n / 8 + 64;
  std::vector<std::pair<int, TKeptBox>> differ;
  std::vector<TKeptBox> all;
  EachBox(Reads, [&](size_t i, const TKeptBox& e) {
    if (!all.empty()) {
      all[i] = e;
      return;
    }
    // Positions beyond the kept ones extend the index, each of them.
    if (i < kept.size() && kept[i] == e) return;
    differ.emplace_back(static_cast<int>(i), e);
    if (differ.size() <= limit) return;
    all.assign(kept.begin(), kept.end());
    all.resize(n);
    for (const auto& [at, entry] : differ) all[size_t(at)] = entry;
  });
  if (all.empty() && Index.UpdateAt(differ, Changed) && Index.KeptCount() == n) return true;
  Index.Assign(all.empty() ? BoxesOf(Reads) : std::move(all));
  return false;
}

bool TMyCAD::UpdateIndex(TPickIndex& Index, uint64_t Since, const TBoxReads& Reads, std::vector<TKeptBox>* Changed) {
  std::vector<int> positions;
  // A shape that lies everywhere keeps its entry however it changes: one that may
  // have changed is reported as it is.
  const TKeptBox everywhere{.Kind = TKeptBox::kEverywhere};
  // Shapes appended since are logged too: the index grows by their entries.
  if (Index.KeptCount() > Shapes.size() || !ChangedSince(Since, positions) ||
      (!positions.empty() && size_t(positions.back()) >= Shapes.size())) {
    const bool followed = RefreshIndex(Index, Reads, Changed);
    if (followed && Changed && Index.AnyEverywhere()) Changed->push_back(everywhere);
    return followed;
  }
  std::vector<std::pair<int, TKeptBox>> entries;
  entries.reserve(positions.size());
  for (int i : positions)
    entries.emplace_back(i, Shapes[size_t(i)] ? (this->*Reads.BoxOf)(*Shapes[size_t(i)]) : TKeptBox{});
  if (Index.UpdateAt(entries, Changed) && Index.KeptCount() == Shapes.size()) {
    const auto liesEverywhere = [](const auto& e) { return e.second.Kind == TKeptBox::kEverywhere; };
    if (Changed && std::any_of(entries.begin(), entries.end(), liesEverywhere)) Changed->push_back(everywhere);
    return true;
  }
  Index.Assign(BoxesOf(Reads));
  return false;
}

double TMyCAD::FixedPaintReach() {
  if (FFixedReachGeneration == FShapeGeneration) return FFixedReach;
  double caption = 0;  // the farthest fixed part of a caption's allowance
  double reach = 0;    // the farthest fixed part of a shape's own reach
  double pen = 0;      // and of a pen's
  for (const auto& s : Shapes) {
    if (!s) continue;
    reach = std::max(reach, s->PaintReach().Fixed);
    pen = std::max(pen, s->PenReach());
    size_t longest = 0, tabs = 0;
    int lines = 0;
    if (!CaptionExtent(*s, longest, lines, tabs)) continue;
    caption = std::max({caption, 2.0 * double(longest) + tabs * kTabReach, 4.0 * lines});
  }
  FFixedReach = std::max(0.0, pen + std::max<double>(ArrowLength(), reach) + 4.0 + caption);
  FFixedReachGeneration = FShapeGeneration;
  return FFixedReach;
}

const TPickIndex* TMyCAD::CurrentPaintIndex(TPickBox& Query, bool& Exact) {
  const TPaintKey key{FZoom, ArrowLength()};
  Exact = true;
  if (FPaintIndex && key == FPaintKey) {
    // The index follows edits: only the shapes whose box moved are moved in it.
    if (FPaintGeneration != FShapeGeneration) {
      const TGroupBoxesScope groups(*this);
      // A paint in the middle of a change (drawing on the canvas while a move routes
      // its link lines) comes before the change's own repaint, which would then find
      // nothing left to repaint: what the window still shows of it is marked here.
      const bool marked = FRepaintedGeneration == FShapeGeneration;
      std::vector<TKeptBox> changed;
      const bool followed = UpdateIndex(*FPaintIndex, FPaintGeneration, PaintBoxReads, marked ? nullptr : &changed);
      FPaintGeneration = FShapeGeneration;
      if (!marked && !followed) changed.assign(1, TKeptBox{.Kind = TKeptBox::kEverywhere});
      InvalidateChangedBoxes(changed);
    }
    return FPaintIndex.get();
  }
  // At another zoom, one made at an earlier zoom serves while the drawing is as it
  // was; else one is made here, which costs about as much as a scan of the list and
  // serves the paints at the zooms that follow.
  if (const TPickIndex* other = IndexAtOtherZoom(Query)) {
    Exact = false;
    return other;
  }
  if (!FPaintIndex) FPaintIndex = std::make_unique<TPickIndex>();
  FPaintIndex->Assign(PaintBoxes());
  FPaintKey = key;
  FPaintGeneration = FShapeGeneration;
  return FPaintIndex.get();
}

// A paint box is, on each side, the nearest of terms zoom * a - k with k >= 0 fixed
// (a point, its pen and a line's own arrow wing grow with the zoom; the control's
// arrow length, a head's offset and pen, the 4-pixel margin and a caption's
// allowance per character and line do not). One such term within Query
// at this zoom lies, at the index's zoom, within Query scaled by the ratio of the
// zooms and grown by the fixed parts where the index's zoom is the larger: the
// index of an unchanged drawing then finds every shape the scan would, and no box
// is worked out anew.
const TPickIndex* TMyCAD::IndexAtOtherZoom(TPickBox& Query) {
  if (!FPaintIndex || FPaintKey.ArrowLength != ArrowLength() || FPaintGeneration != FShapeGeneration) return nullptr;
  const double from = FPaintKey.Zoom, to = FZoom;
  if (!(from > 0 && to > 0 && std::isfinite(from) && std::isfinite(to))) return nullptr;
  const double scale = from / to;
  if (!std::isfinite(scale)) return nullptr;
  const double grow = std::max(0.0, scale - 1) * FixedPaintReach();
  // A pixel more, and a little per unit of size, for the rounding of both sides.
  auto widen = [&](double v, double by) { return v + by + (by < 0 ? -1 : 1) * (1 + std::abs(v) * 1e-9); };
  Query = TPickBox{widen(Query.Left * scale, -grow), widen(Query.Top * scale, -grow),
                   widen(Query.Right * scale, grow), widen(Query.Bottom * scale, grow)};
  if (!(std::isfinite(Query.Left) && std::isfinite(Query.Top) && std::isfinite(Query.Right) &&
        std::isfinite(Query.Bottom)))
    return nullptr;
  return FPaintIndex.get();
}

namespace {

// A box in screen pixels grown by Grow, as a rectangle of whole pixels that fits an int.
TRect GrownRect(const TPickBox& b, double Grow) {
  static constexpr double limit = 1 << 30;
  auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -limit, limit)); };
  return Rect(clamp(std::floor(b.Left - Grow)), clamp(std::floor(b.Top - Grow)), clamp(std::ceil(b.Right + Grow) + 1),
              clamp(std::ceil(b.Bottom + Grow) + 1));
}

}  // namespace

double TMyCAD::HandleReach() const { return 3.0 * FHotSize + 8; }

void TMyCAD::RepaintChangedShapes(const std::vector<TRect>& Extra) {
  if (FDestroying) return;
  const TPaintKey key{FZoom, ArrowLength()};
  std::vector<TKeptBox> changed;
  const TGroupBoxesScope groups(*this);
  if (!FPaintIndex || !(key == FPaintKey) ||
      !UpdateIndex(*FPaintIndex, FPaintGeneration, PaintBoxReads, &changed)) {
    // Without an index of what was painted where, the whole control is repainted.
    RequestRepaint();
    return;
  }
  FPaintGeneration = FShapeGeneration;
  InvalidateChangedBoxes(changed);
  for (const TRect& r : Extra) TGraphicControl::Invalidate(r);
}

void TMyCAD::InvalidateChangedBoxes(const std::vector<TKeptBox>& Changed) {
  FRepaintedGeneration = FShapeGeneration;
  for (const TKeptBox& e : Changed) {
    if (e.Kind == TKeptBox::kEverywhere) {
      TGraphicControl::Invalidate();
      return;
    }
    // The boxes hold what the shapes paint; their handles reach a little further.
    if (e.Kind == TKeptBox::kBox) TGraphicControl::Invalidate(GrownRect(e.Box, HandleReach()));
  }
}

void TMyCAD::RepaintShapeAreas(const TArrMyShape& AShapes) {
  if (FDestroying) return;
  for (const TMyShape* s : AShapes) {
    if (!s) continue;
    TPixelBox box;
    AddPaintBounds(*this, *s, box, 0);
    if (box.Empty) continue;
    if (!(std::isfinite(box.Left) && std::isfinite(box.Top) && std::isfinite(box.Right) && std::isfinite(box.Bottom))) {
      TGraphicControl::Invalidate();
      return;
    }
    TGraphicControl::Invalidate(GrownRect(TPickBox{box.Left, box.Top, box.Right, box.Bottom}, HandleReach()));
  }
}
