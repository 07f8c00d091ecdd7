/* Compiled as strict C11: the public header must serve a C host as it is. */
#include "tqedf.h"

int tqedf_public_header_check(void);
int tqedf_public_header_check(void) { return (int)sizeof(edf_header) + (int)sizeof(ChannelDescriptor); }
