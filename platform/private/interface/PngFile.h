// PNG files of 0xAARRGGBB images: screenshots, written opaque as RGB, and images read for
// the tests and the resource compiler.
#ifndef _BE_PNG_FILE_H
#define _BE_PNG_FILE_H

#include <SupportDefs.h>

#include <string>

#include "interface/Display.h"

namespace BPrivate {

status_t WritePng(const std::string& path, const DisplayImage& image);
// Any PNG, as opaque or translucent 0xAARRGGBB pixels; B_BAD_DATA, with libpng's reason in
// `error` when given, for a file that is not one.
status_t ReadPng(const std::string& path, DisplayImage& image, std::string* error = NULL);

} // namespace BPrivate

#endif // _BE_PNG_FILE_H
