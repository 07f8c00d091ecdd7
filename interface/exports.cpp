// The seven exported functions over the engine.
#include "tqedf.h"
