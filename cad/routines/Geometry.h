// Points, rectangles, angles and point arrays shared by every shape and the drawing
// control. The routines hold no state. Coordinates grow right and down, angles are
// radians and a positive angle turns clockwise on the screen. Intermediate results
// are computed in long double and only rounded to float when stored in a field.
#pragma once

#include <cstdint>
#include <vector>

#include "types/Types.h"

// A point in logical units, single precision as drawing files store it.
struct TMyPoint {
  float X = 0;
  float Y = 0;
  friend bool operator==(const TMyPoint&, const TMyPoint&) = default;
};
using TArrMyPoint = std::vector<TMyPoint>;

// A rectangle in floating units; bounding boxes, and the packed pair of arrow points.
struct TMyRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  friend bool operator==(const TMyRect&, const TMyRect&) = default;
};

// Integer screen points handed to polygon and polyline drawing.
using TArrPoint = std::vector<TPoint>;

// Direction codes of a route leg.
constexpr uint8_t DirLeft = 0;   // towards smaller x
constexpr uint8_t DirDown = 1;   // towards larger y
constexpr uint8_t DirRight = 2;  // towards larger x
constexpr uint8_t DirUp = 3;     // towards smaller y

// One leg of an orthogonal route: the way it runs and the point where it ends.
struct TDirAndPoint {
  uint8_t Direction = 0;
  TMyPoint Point;
  friend bool operator==(const TDirAndPoint&, const TDirAndPoint&) = default;
};
using TArrDirAndPoints = std::vector<TDirAndPoint>;

// List positions of shapes: the members of a group, the link lines attached to a shape.
using TMyShapeNo = std::vector<uint32_t>;

// ---- Conversions and small helpers -------------------------------------------------

TMyPoint MyPoint(float X, float Y);
TPoint MyPointToPoint(TMyPoint P);          // each coordinate through Round()
TMyPoint PointToMyPoint(TPoint P);
TRect MyRectToRect(const TMyRect& R);       // each field through Round()
TRect RectFromPoints(TPoint A, TPoint B);   // normalised: Left <= Right, Top <= Bottom
// R grown by D on every side; R unchanged when a field would leave the 32-bit range.
TRect InflateRectSafe(const TRect& R, int D);
void OffsetMyRect(TMyRect& R, long double DX, long double DY);
void PointDelta(TPoint A, TPoint B, int& DX, int& DY);       // B - A, wrapping like 32-bit integers
void PointDeltaF(TPoint A, TPoint B, float& DX, float& DY);  // B - A as floats
void MyPointDelta(TMyPoint A, TMyPoint B, float& DX, float& DY);
float MyPointDistance(TMyPoint A, TMyPoint B);
// Least and greatest X and Y of the points; all zero for an empty array.
TMyRect MyPointsBounds(const TArrMyPoint& Points);
bool IsValidPointIndex(int Index, const TArrMyPoint& Points);
// Where P lies about the reference point A, boundaries included.
bool IsLeftAbove(TMyPoint A, TMyPoint P);
bool IsLeftBelow(TMyPoint A, TMyPoint P);
bool IsRightAbove(TMyPoint A, TMyPoint P);
bool IsRightBelow(TMyPoint A, TMyPoint P);

// ---- Angles and rotation -------------------------------------------------------------

// Brings A into [-2pi, 2pi] by whole turns; exactly +-2pi stays. Ordinary angles are
// reduced one turn at a time (so results match step-by-step subtraction bit for bit),
// angles beyond 65536 turns by a remainder, and NaN or infinity becomes 0.
void NormalizeAngle(float& A);
// R = P turned by Angle about Centre (clockwise on the screen). R may alias P or Centre.
// The sine and cosine of x from one reduction of the angle (the values std::sin and
// std::cos give).
void SinCos(long double x, long double& sine, long double& cosine);
void RotateMyPoint(TMyPoint P, TMyPoint Centre, TMyPoint& R, float Angle);
// Direction of the vector from B to A, clockwise from +x, in [0, 2pi); A = B gives pi/2.
long double VectorAngle(TMyPoint A, TMyPoint B);

// ---- Point arrays ----------------------------------------------------------------------

// Appends P; false (array unchanged) when memory runs out.
bool AppendMyPoint(TMyPoint P, TArrMyPoint& Points);
// Inserts P before the point at Index; false (array unchanged) for an index outside the
// array, which includes the position behind the last point, or when memory runs out.
bool InsertMyPoint(TMyPoint P, int Index, TArrMyPoint& Points);
// Removes the point at Index; an index outside the array is ignored.
void DeleteMyPoint(int Index, TArrMyPoint& Points);

// ---- Lines, arrows and routes -------------------------------------------------------------

// Meeting point of the line P1-P3 with the line P2-P4. Two vertical lines give
// (P1.X, (P3.Y - P1.Y) / 2) and two horizontal ones ((P3.X - P1.X) / 2, P1.Y), which the
// box measurements rely on. Parallel oblique lines have no meeting point: R = P1 then.
void IntersectLines(TMyPoint P1, TMyPoint P2, TMyPoint P3, TMyPoint P4, TMyPoint& R);
// Wing ends of an arrow head at Tip on a line from Base: (Left, Top) and (Right, Bottom)
// of W. Length is a byte on purpose: callers rely on longer wings wrapping modulo 256.
void ArrowWingPoints(TMyPoint Tip, TMyPoint Base, uint8_t Length, float HalfAngle, TMyRect& W);
// The point Length back from Tip towards Base, stored twice in W like the wing pair.
void ArrowBackPoints(TMyPoint Tip, TMyPoint Base, int Length, TMyRect& W);
// The one or two axis-parallel legs from Start to End: horizontal first for modes 1, 3
// and 4, vertical first for 0 and 2, none for any other mode or equal points.
void MakeOrthoSteps(TMyPoint Start, TMyPoint End, TArrDirAndPoints& Steps, uint8_t Mode);

// ---- Curves far beyond the device ------------------------------------------------------

// The parts of a polyline that come near R, for stroking: runs of whole segments,
// each with its own end points, so that inside R a stroke of the runs is the
// stroke of the whole line (R must reach past the device by the pen's joins and
// caps). Segments wholly outside R are left out; a line wholly inside is one run.
std::vector<TArrPoint> PolylineRunsNear(const TArrPoint& Poly, const TRect& R);
// The part of a closed polygon inside R (each edge cut where it leaves R), for
// filling: inside R it covers what the polygon covers, up to the rounding of the
// cut points to pixels on R's edges. A polygon wholly inside comes back unchanged.
TArrPoint PolygonPartInRect(const TArrPoint& Poly, const TRect& R);
