// Runs tools as a user does and checks their status and output against a table.
#ifndef TOOL_CHECK_H
#define TOOL_CHECK_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace test {

struct ToolCase
{
	std::vector<std::string> argv;
	int status;
	std::string out; // a part of standard output, or "" for nothing at all
	std::string err; // a part of standard error, or "" for nothing at all
};

inline void
CheckTools(const std::vector<ToolCase>& cases)
{
	for (const ToolCase& c : cases) {
		std::string command;
		for (const std::string& arg : c.argv)
			command += arg + " ";
		SCOPED_TRACE(command);
		RunResult run = Run(c.argv);
		EXPECT_EQ(run.status, c.status) << run.err;
		if (c.out.empty())
			EXPECT_EQ(run.out, "");
		else
			EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
		if (c.err.empty())
			EXPECT_EQ(run.err, "");
		else
			EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
	}
}

} // namespace test

#endif // TOOL_CHECK_H
