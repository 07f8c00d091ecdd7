// Handing out the annotations extracted on open.
#pragma once

#include "engine/records.h"

// Copies annotation `index` into *annotation (zeroed first). 0, or -1.
int edf_fetch_annotation(int handle, int index, edf_annotation* annotation);
