// Compiled only by the LayerRule test, with the include folder of the X12
// library: the parse engine sits above it, so this include must not be
// found.
#include "x12/segment_view.h"
#include "parse/engine/engine.h"
