// Chief header of the drawing library: include this to use shapes and the control.
#pragma once

#include "Geometry.h"
#include "CadTypes.h"
#include "UserData.h"
#include "Shape.h"
#include "CAD.h"
#include "Group.h"
