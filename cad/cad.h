// Chief header of the drawing library: include this to use shapes and the control.
#pragma once

#include "Geometry.h"
