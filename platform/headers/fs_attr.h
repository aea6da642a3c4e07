// What the file system tells of one attribute.
#ifndef _FS_ATTR_H
#define _FS_ATTR_H

#include <SupportDefs.h>

typedef struct attr_info
{
	uint32 type;
	off_t size;
} attr_info;

#endif // _FS_ATTR_H
