// PNG files through libpng.
#include "interface/PngFile.h"

#include <errno.h>
#include <png.h>
#include <stdio.h>

#include <memory>
#include <vector>

namespace BPrivate {

namespace {

// Writes and reads images as PNG files, with pixels as 0xAARRGGBB words. WritePng feeds libpng row
// by row and drops the alpha, while ReadPng lets libpng convert the whole file at once. This
// deleter closes the file on every way out of WritePng.
struct FileCloser
{
	void operator()(FILE* file) const { fclose(file); }
};

} // namespace

status_t
WritePng(const std::string& path, const DisplayImage& image)
{
	if (image.width <= 0 || image.height <= 0)
		return B_BAD_VALUE;
	std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wb"));
	if (!file)
		return be_status_from_errno(errno);
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png != NULL ? png_create_info_struct(png) : NULL;
	// One test covers both failures, since info stays NULL when png does.
	if (info == NULL) {
		png_destroy_write_struct(&png, NULL);
		return B_NO_MEMORY;
	}
	// The row is made before setjmp, so a jump back from libpng does not skip its construction and
	// it is freed on return.
	std::vector<png_byte> row(size_t(image.width) * 3);
	// Any libpng error below jumps back to here with a nonzero value.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return B_IO_ERROR;
	}
	png_init_io(png, file.get());
	png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
				 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = 0; y < image.height; y++) {
		const uint32* pixels = image.pixels.data() + size_t(y) * image.width;
		for (int32 x = 0; x < image.width; x++) {
			row[x * 3] = (pixels[x] >> 16) & 0xff;
			row[x * 3 + 1] = (pixels[x] >> 8) & 0xff;
			row[x * 3 + 2] = pixels[x] & 0xff;
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, NULL);
	png_destroy_write_struct(&png, &info);
	// Buffered data may fail only now, and the result of closing is not looked at.
	if (fflush(file.get()) != 0)
		return B_IO_ERROR;
	return B_OK;
}

status_t
ReadPng(const std::string& path, DisplayImage& image, std::string* error)
{
	png_image png = {};
	png.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&png, path.c_str())) {
		if (error != NULL)
			*error = png.message;
		return B_BAD_DATA;
	}
	// Asking for this layout makes libpng convert grey, palette and other files to it.
	png.format = PNG_FORMAT_BGRA;
	image.width = png.width;
	image.height = png.height;
	// The image already has its new size if reading then fails, so its contents count only after
	// B_OK.
	image.pixels.assign(size_t(png.width) * png.height, 0);
	// BGRA bytes are 0xAARRGGBB words on a little-endian machine.
	if (!png_image_finish_read(&png, NULL, image.pixels.data(), png.width * 4, NULL)) {
		if (error != NULL)
			*error = png.message;
		png_image_free(&png);
		return B_BAD_DATA;
	}
	return B_OK;
}

} // namespace BPrivate
