// PNG files of 0xAARRGGBB images (screenshots), written opaque as RGB.
#ifndef _BE_PNG_FILE_H
#define _BE_PNG_FILE_H

#include <SupportDefs.h>

#include <string>

#include "interface/Display.h"

namespace BPrivate {

status_t WritePng(const std::string& path, const DisplayImage& image);
// Any PNG, as opaque or translucent 0xAARRGGBB pixels.
status_t ReadPng(const std::string& path, DisplayImage& image);

} // namespace BPrivate

#endif // _BE_PNG_FILE_H
