#include "engine/write/finish_file.h"

// Placeholder until the writer lands: a written file is released as it stands.
int edf_finish_written_file(edf_file* /*file*/, int /*handle*/) { return 0; }
