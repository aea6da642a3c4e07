// The SDL back end under Xvfb: the window that the layer drew shows on the X screen pixel for
// pixel, and be-inspect works on it as on the headless display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PngFile.h"
#include "TestSupport.h"

namespace {

bool
Installed(const char* path)
{
	return access(path, X_OK) == 0;
}

uint32
BigEndian(const std::string& data, size_t offset)
{
	const uint8* bytes = (const uint8*)data.data() + offset;
	return (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8) | bytes[3];
}

// An X window dump (xwd) of a 24-bit TrueColor screen (24 or 32 bits a pixel) as 0xRRGGBB.
bool
ReadXwd(const std::string& data, BPrivate::DisplayImage& image)
{
	if (data.size() < 100)
		return false;
	uint32 headerSize = BigEndian(data, 0);
	uint32 width = BigEndian(data, 16);
	uint32 height = BigEndian(data, 20);
	uint32 byteOrder = BigEndian(data, 28);
	uint32 bitsPerPixel = BigEndian(data, 44);
	uint32 bytesPerLine = BigEndian(data, 48);
	uint32 colors = BigEndian(data, 76);
	size_t start = headerSize + colors * 12;
	uint32 bytesPerPixel = bitsPerPixel / 8;
	if ((bitsPerPixel != 24 && bitsPerPixel != 32) || bytesPerLine < width * bytesPerPixel ||
		data.size() < start + size_t(bytesPerLine) * height)
		return false;
	image.width = width;
	image.height = height;
	image.pixels.resize(size_t(width) * height);
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			const uint8* p =
				(const uint8*)data.data() + start + y * bytesPerLine + x * bytesPerPixel;
			uint32 value = 0;
			for (uint32 i = 0; i < bytesPerPixel; i++) {
				uint32 byte = byteOrder == 0 ? p[bytesPerPixel - 1 - i] : p[i];
				value = (value << 8) | byte;
			}
			image.pixels[size_t(y) * width + x] = value & 0xffffff;
		}
	}
	return true;
}

class SdlDisplayTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!Installed("/usr/bin/Xvfb") || !Installed("/usr/bin/xwd"))
			GTEST_SKIP() << "Xvfb or xwd is not installed";
		fFolder = test::MakeTempFolder("xvfb");
		// Xvfb picks a free display itself and writes its number to descriptor 3.
		std::string numberFile = fFolder + "/display";
		fXvfb = test::Spawn({"/bin/sh", "-c",
							 "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>" +
								 numberFile + " 2>" + fFolder + "/xvfb.log"});
		ASSERT_TRUE(test::WaitFor([&] {
			std::string number = test::ReadFile(numberFile);
			if (number.empty() || number.back() != '\n')
				return false;
			fDisplay = ":" + number.substr(0, number.size() - 1);
			return true;
		})) << "Xvfb did not start: "
			<< test::ReadFile(fFolder + "/xvfb.log");
	}

	void TearDown() override
	{
		if (fApp > 0)
			test::Stop(fApp);
		if (fXvfb > 0)
			test::Stop(fXvfb);
	}

	std::string WithDisplay(const std::string& command)
	{
		return "DISPLAY=" + fDisplay + " BE_DISPLAY=sdl exec " + command;
	}

	std::string fFolder;
	std::string fDisplay;
	int fXvfb = -1;
	int fApp = -1;
};

} // namespace

TEST_F(SdlDisplayTest, XScreenShowsWhatTheLayerDrew)
{
	std::string output = fFolder + "/out.txt";
	fApp = test::Spawn(
		{"/bin/sh", "-c", WithDisplay(test::BinPath("be-test-window") + " > " + output + " 2>&1")});
	std::string id;
	ASSERT_TRUE(test::WaitFor([&] {
		test::RunResult windows = test::Run({"be-inspect", "windows"});
		if (windows.out.find("\tInspect me\t100,80,399,279\tshown\t") == std::string::npos)
			return false;
		id = windows.out.substr(0, windows.out.find('\t'));
		return true;
	})) << test::ReadFile(output);

	std::string shotPath = fFolder + "/shot.png";
	ASSERT_EQ(0, test::Run({"be-inspect", "shot", id, shotPath}).status);
	BPrivate::DisplayImage shot;
	ASSERT_EQ(B_OK, BPrivate::ReadPng(shotPath, shot));
	ASSERT_EQ(300, shot.width);
	ASSERT_EQ(200, shot.height);

	// The window system shows the picture a moment after the layer drew it.
	int32 differing = -1;
	std::string xwdPath = fFolder + "/screen.xwd";
	bool same = test::WaitFor([&] {
		test::RunResult dump = test::Run(
			{"/bin/sh", "-c", "exec xwd -root -silent -display " + fDisplay + " > " + xwdPath});
		BPrivate::DisplayImage screen;
		if (dump.status != 0 || !ReadXwd(test::ReadFile(xwdPath), screen))
			return false;
		differing = 0;
		for (int32 y = 0; y < shot.height; y++) {
			for (int32 x = 0; x < shot.width; x++) {
				differing += (shot.pixels[size_t(y) * shot.width + x] & 0xffffff) !=
							 screen.pixels[size_t(80 + y) * screen.width + 100 + x];
			}
		}
		return differing == 0;
	});
	EXPECT_TRUE(same) << differing << " pixels differ";

	// Input through the SDL back end's road reaches the view.
	EXPECT_EQ(0, test::Run({"be-inspect", "click", "140", "140"}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		return test::ReadFile(output).find("down 30 20\n") != std::string::npos;
	})) << test::ReadFile(output);
}
