// parlora-log's three forms of output: text (a line per record), JSON (an object per line)
// and HTML (one self-contained page). Each appends to a buffer that the caller writes out.
#ifndef LOG_FORMATS_H
#define LOG_FORMATS_H

#include <memory>
#include <string>

#include "LogRecord.h"

class LogFormat
{
public:
	virtual ~LogFormat();

	virtual void Begin(std::string& out);
	virtual void BeginContact(std::string& out, const LogContact& contact);
	virtual void Record(std::string& out, const LogContact& contact, const LogRecord& record) = 0;
	virtual void EndContact(std::string& out, const LogContact& contact);
	virtual void End(std::string& out);
};

// "text", "json" or "html"; null for another name.
std::unique_ptr<LogFormat> MakeLogFormat(const char* name);

#endif // LOG_FORMATS_H
