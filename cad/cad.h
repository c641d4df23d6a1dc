// Chief header of the drawing library: include this to use shapes and the control.
#pragma once

#include "routines/Geometry.h"
#include "CadTypes.h"
#include "document/UserData.h"
#include "shapes/Shape.h"
#include "control/CAD.h"
#include "shapes/Group.h"
