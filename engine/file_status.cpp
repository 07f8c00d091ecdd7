#include "engine/file_status.h"

#include <sys/stat.h>
#include <sys/types.h>

bool edf_names_irregular_file(const char* path)
{
#if defined(_WIN32)
    struct _stat64 status {};
    if (_stat64(path, &status) != 0) return false;
    return (status.st_mode & _S_IFMT) != _S_IFREG;
#else
    struct stat status {};
    if (stat(path, &status) != 0) return false;
    return !S_ISREG(status.st_mode);
#endif
}
