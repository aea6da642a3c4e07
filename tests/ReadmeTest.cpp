// The README's table of where each class lives: a newcomer follows it from a class name to
// its file, so every class of the public headers is in it and every file it names is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = BE_SOURCE_DIR;

std::string
ClassTable()
{
	std::ifstream file(kSource / "README.md");
	std::stringstream text;
	text << file.rdbuf();
	std::string readme = text.str();
	size_t start = readme.find("### Where a class lives");
	EXPECT_NE(start, std::string::npos) << "the README has no table of where a class lives";
	size_t end = readme.find("\n## ", start);
	return start == std::string::npos ? "" : readme.substr(start, end - start);
}

// The names in backquotes of a piece of the table.
std::vector<std::string>
Quoted(const std::string& text)
{
	std::vector<std::string> names;
	static const std::regex kQuoted("`([^`]+)`");
	for (std::sregex_iterator i(text.begin(), text.end(), kQuoted), end; i != end; ++i)
		names.push_back((*i)[1]);
	return names;
}

TEST(ReadmeTest, EveryFileOfTheClassTableIsThere)
{
	// A path names its folder: below platform/ unless it starts with another top folder.
	// A bare file name is in the folder of the path before it.
	static const std::regex kTopFolder("(framework|shared|logger|viewer|popper)/.*");
	std::istringstream rows(ClassTable());
	int files = 0;
	for (std::string row; std::getline(rows, row);) {
		size_t cell = row.find(" | ");
		if (row.rfind("| ", 0) != 0 || cell == std::string::npos)
			continue;
		fs::path folder;
		for (const std::string& name : Quoted(row.substr(cell))) {
			fs::path path;
			if (name.find('/') != std::string::npos) {
				path = std::regex_match(name, kTopFolder) ? kSource / name
														  : kSource / "platform" / name;
				folder = name.back() == '/' ? path : path.parent_path();
			} else if (name.find('.') != std::string::npos && !folder.empty()) {
				path = folder / name;
			} else {
				continue; // a call, not a file
			}
			EXPECT_TRUE(fs::exists(path)) << name << " (" << path.string() << ") in: " << row;
			files++;
		}
	}
	EXPECT_GT(files, 50) << "the table names hardly a file";
}

TEST(ReadmeTest, EveryClassOfThePublicHeadersIsInTheClassTable)
{
	std::vector<std::string> named = Quoted(ClassTable());
	static const std::regex kDefinition("class (\\w+)\\b[^;]*");
	int classes = 0;
	for (const char* headers : {"platform/headers", "framework/headers"}) {
		for (const fs::directory_entry& entry : fs::directory_iterator(kSource / headers)) {
			std::ifstream header(entry.path());
			std::smatch match;
			for (std::string line; std::getline(header, line);) {
				if (!std::regex_match(line, match, kDefinition))
					continue;
				std::string name = match[1];
				bool found = std::find(named.begin(), named.end(), name) != named.end() ||
							 std::find(named.begin(), named.end(), "IM::" + name) != named.end();
				EXPECT_TRUE(found) << name << " of " << entry.path().filename().string();
				classes++;
			}
		}
	}
	EXPECT_GT(classes, 40);
}

} // namespace
