/* Compiled alone as C89, C99, C11, C++98, C++11 and C++17, with every warning an error, by each
 * compiler of the build (tests/public_header.cmake): the public header must serve any C or C++
 * host as it is. Its layout checks run in every one of these languages. */
#include "tqedf.h"

/* The version is three integer macros a host can test in the preprocessor (-Wundef catches a
 * missing one). */
#if TQEDF_VERSION_MAJOR < 1 || TQEDF_VERSION_MINOR < 0 || TQEDF_VERSION_PATCH < 0
#error "the version macros are not plain integers"
#endif

/* The buffers of tqEdfOpenRead as a host declares them, before it knows the signal count. */
static char general_part[TQEDF_GENERAL_BYTES];
static char signal_records[TQEDF_SIGNAL_BUFFER_BYTES];

int tqedf_public_header_check(void);
int tqedf_public_header_check(void)
{
    /* A C host assigns the exports to pointers of exactly these types. */
    int32_t (*openRead)(const char *, void *, void *) = tqEdfOpenRead;
    int32_t (*readNextData)(int32_t, double *, uint32_t) = tqEdfReadNextData;
    int32_t (*readAnnotation)(int32_t, int32_t, double *, double *, char *, uint32_t) = tqEdfReadAnnotation;
    int32_t (*openWrite)(const char *, int32_t, uint32_t, const ChannelDescriptor *) = tqEdfOpenWrite;
    int32_t (*writeData)(int32_t, const int32_t *, uint32_t) = tqEdfWriteData;
    int32_t (*writeAnnotation)(int32_t, double, double, const char *) = tqEdfWriteAnnotation;
    int32_t (*closeHandle)(int32_t) = tqEdfClose;
    int32_t handle = openRead("recording.edf", general_part, signal_records);
    return (int)sizeof(edf_header) + (int)sizeof(ChannelDescriptor) + (int)handle + (openRead != 0) +
           (readNextData != 0) + (readAnnotation != 0) + (openWrite != 0) + (writeData != 0) +
           (writeAnnotation != 0) + (closeHandle != 0);
}
