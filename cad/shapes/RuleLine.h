// TMyRuleLine: the measuring line. Two points with heads at both ends by default,
// a tick across each end, and its measured length (or the user's text) written
// above it, turned so that it always reads upright.
#pragma once

#include <string>

#include "shapes/Line.h"

class TMyRuleLine : public TMyLine {
 public:
  // Heads at both ends, 10 degrees and 20 pixels, a font of size 8.
  explicit TMyRuleLine(TMyCAD* ACAD);
  ~TMyRuleLine() override;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- published properties (setters only store) ----
  bool ShowUserInfo() const { return FShowUserInfo; }
  void SetShowUserInfo(bool Value) { FShowUserInfo = Value; }
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value) { FTickStyle = Value; }
  const std::string& UserInfo() const { return FUserInfo; }
  void SetUserInfo(const std::string& Value) { FUserInfo = Value; }

  // ---- overrides ----
  // The line's copy plus UserInfo; the two flags keep the constructor's values.
  void CopyFrom(const TMyShape& Source) override;
  void Draw(TCanvas& Canvas) override;
  TPaintReach PaintReach() const override;
  void ReadFromStream(TStream& Stream) override;
  void WriteToStream(TStream& Stream) override;

  // The angle the text is drawn at: the line's, turned half a circle when the
  // text would otherwise stand on its head.
  static float TextAngle(float LineAngle);

 protected:
  void AfterVertexMoved() override;

 private:
  bool FShowUserInfo = false;
  TTickStyle FTickStyle = tsLine;
  std::string FUserInfo;
};
