/* Compiled as strict C11: the public header must serve a C host as it is. */
#include "tqedf.h"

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
    return (int)sizeof(edf_header) + (int)sizeof(ChannelDescriptor) + (openRead != 0) +
           (readNextData != 0) + (readAnnotation != 0) + (openWrite != 0) + (writeData != 0) +
           (writeAnnotation != 0) + (closeHandle != 0);
}
