// Public DXF files from other DXF projects (see files/README.md): each valid one
// imports with the shapes its entities call for, the binary one is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "DXFExportImport.h"
#include "DxfTestFiles.h"

using namespace dxftest;

namespace {

const std::string kFiles = FIXTURES_DIR "/../designer/dxf/files/";

struct TRealFile {
  const char* Name;
  std::map<std::string, int> Shapes;
  int Layers;         // of the drawing after the import, "Layer0" included
  const char* Error;  // "" when the import goes through
};

class DxfRealFile : public ::testing::TestWithParam<TRealFile> {};

TEST_P(DxfRealFile, ImportsTheShapesItsEntitiesCallFor) {
  const TRealFile& f = GetParam();
  TImportHost host;
  std::string message;
  EXPECT_EQ(ImportDxfFile(host.CAD(), kFiles + f.Name, message), *f.Error == 0);
  EXPECT_EQ(message, f.Error);
  EXPECT_EQ(host.CountByClass(), f.Shapes);
  EXPECT_EQ(host.CAD().GetLayerCount(), f.Layers);
  for (int i = 0; i < host.CAD().GetShapeCount(); ++i)
    for (const TMyPoint& p : host.Shape(i)->Points) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  EXPECT_TRUE(SavesAndReloadsAlike(host.CAD()));
  // The drawing paints.
  host.CAD().RenderClipRect(host.CAD().ClientRect());
  EXPECT_TRUE(host.Messages().Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DxfRealFile,
    ::testing::Values(
        TRealFile{"ezdxf__AC1003_LINE_Example.dxf", {{"TMyLine", 13}, {"TMyElliArc", 9}}, 2, ""},
        // Its only block is anonymous; the INSERT draws nothing.
        TRealFile{"ezdxf__ASCII_R12.dxf", {{"TMyLine", 2}}, 3, ""},
        TRealFile{"ezdxf__POLI-ALL210_12.DXF", {{"TMyPolyLine", 30}}, 3, ""},
        TRealFile{"ezdxf__R12_with_trash_beyond_EOF.dxf", {{"TMyEllipse", 1}}, 1, ""},
        TRealFile{"ezdxf__bin_dxf_r12.dxf", {}, 1, kBinaryDxfFile},
        // One whole ellipse and one partial one, which is skipped.
        TRealFile{"skymakerolof__circlesellipsesarcs.dxf", {{"TMyEllipse", 2}, {"TMyElliArc", 2}}, 2, ""},
        // The entities, and the one polyline of the first block that draws (_ArchTick).
        TRealFile{"skymakerolof__floorplan.dxf",
                  {{"TMyText", 89}, {"TMyPolyLine", 63 + 124 + 1}, {"TMyLine", 624}, {"TMyEllipse", 9}, {"TMyElliArc", 20}},
                  25,
                  ""},
        TRealFile{"skymakerolof__lwpolylines.dxf", {{"TMyPolyLine", 2}}, 2, ""},
        // Only MTEXT, which is not imported.
        TRealFile{"skymakerolof__texts.dxf", {}, 2, ""}));

TEST(DxfRealFiles, OldFilesKeepTheirCoordinateGroupsApart) {
  // AC1003 writes 10, 11, 20, 21: the first line starts at (1.5, 0).
  TImportHost host;
  std::string message;
  ASSERT_TRUE(ImportDxfFile(host.CAD(), kFiles + "ezdxf__AC1003_LINE_Example.dxf", message));
  // Extents (0, 0) to (3.625, 1.625) on 1500 x 1500 pixels.
  const TMyShape* first = host.Shape(0);
  EXPECT_NEAR(first->Points[0].X, 1.5 * 1500 / 3.625, 1e-2);
  EXPECT_NEAR(first->Points[0].Y, 1500, 1e-2);
  EXPECT_NEAR(first->Points[1].X, 2.0 * 1500 / 3.625, 1e-2);
}

TEST(DxfRealFiles, EscapedAnd8BitLayerNamesMatchTheirEntities) {
  // The layer name mixes "\U+" escapes with Windows-1252 bytes, in the table and
  // on both lines.
  TImportHost host;
  std::string message;
  ASSERT_TRUE(ImportDxfFile(host.CAD(), kFiles + "ezdxf__ASCII_R12.dxf", message));
  ASSERT_EQ(host.CAD().GetShapeCount(), 2);
  EXPECT_EQ(host.LayerOf(host.Shape(0)), "ΛΑΓΕΡÄÜÖ");
  EXPECT_EQ(host.LayerOf(host.Shape(1)), "ΛΑΓΕΡÄÜÖ");
}

TEST(DxfRealFiles, EmptyExtentMarkersLeaveFileCoordinates) {
  // The file marks its extents as unset (1E10 / -1E10): its circle of radius 40
  // at (20, 30) stays where the file puts it.
  TImportHost host;
  std::string message;
  ASSERT_TRUE(ImportDxfFile(host.CAD(), kFiles + "skymakerolof__circlesellipsesarcs.dxf", message));
  const TMyShape* circle = nullptr;
  for (int i = 0; i < host.CAD().GetShapeCount(); ++i)
    if (host.Shape(i)->ClassName() == "TMyEllipse" && host.Shape(i)->Angle() == 0) circle = host.Shape(i);
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(circle->GetWidth(), 80);
  EXPECT_FLOAT_EQ(circle->Centre.X, 20);
  EXPECT_FLOAT_EQ(circle->Centre.Y, 30);
}

}  // namespace
