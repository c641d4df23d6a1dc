// First, minimal bodies of control and shape operations that belong to other
// capabilities of the library: selection, undo history, link-line routing,
// painting and the shape record. Each is replaced by its full version when that
// capability lands (delete the body here then); until then the rest of the
// library can call them and stays consistent.
#include "CAD.h"

