/*
 * Turns log records into text, JSON lines or one HTML page, appended to the string passed in.
 * MakeLogFormat picks the formatter by name; the HTML one needs Begin, BeginContact, Record,
 * EndContact and End in that order, while text and JSON act on Record alone. Each formatter keeps
 * its clock and scratch strings from one record to the next, so one object serves one output at a
 * time. Strings taken from the log pass through an escaping step suited to the form before they
 * reach the output.
 */
#include "LogFormats.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "IMEvents.h"
#include "support/PrintableText.h"
#include "support/Utf8.h"
#include "tools/MessageJson.h"

using BPrivate::PrintableText;

namespace {

const char* const kSentBy = "You";

const char*
KindName(int32 kind)
{
	switch (kind) {
	case kIMMessageSent:
		return "sent";
	case kIMMessageReceived:
		return "received";
	default:
		return "status";
	}
}

// A status change carries the contact's name too: whatever was not sent counts as the contact's.
const char*
Sender(const LogContact& contact, const LogRecord& record)
{
	return record.kind == kIMMessageSent ? kSentBy : contact.name.String();
}

// The local times of records, which mostly come in order: the clock is asked once a minute
// of them, not once a record.
class LocalClock
{
public:
	// Returns a reference to fNow, which the next call overwrites, so a caller must finish with it
	// first.
	const struct tm& At(int32 when)
	{
		// Both tests are needed: a record older than the cached minute would give a negative
		// difference, which the second alone would accept.
		if (when < fMinuteStart || when - fMinuteStart >= 60) {
			time_t seconds = when;
			// On failure the zeroed fields leave tm_sec at 0, so the arithmetic below still holds.
			if (localtime_r(&seconds, &fMinute) == NULL)
				memset(&fMinute, 0, sizeof(fMinute));
			// Steps back to the minute's first second. For when = 125 and tm_sec = 5 the start is
			// 120, and times from 120 to 179 then reuse fMinute with only tm_sec changed. The cast
			// keeps the subtraction from overflowing near the lowest int32.
			fMinuteStart = (int64)when - fMinute.tm_sec;
		}
		fNow = fMinute;
		fNow.tm_sec = when - fMinuteStart;
		return fNow;
	}

private:
	struct tm fMinute = {};
	struct tm fNow = {};
	// Far below any int32, so the first call always asks the clock; half the minimum, so that
	// subtracting it cannot overflow int64.
	int64 fMinuteStart = INT64_MIN / 2;
};

// Fills from the right, which pads with zeros and drops higher digits: 7 in two digits gives "07".
// The value must not be negative, and digits must not exceed the 12 bytes of text.
void
AppendDigits(std::string& out, int value, int digits)
{
	char text[12];
	for (int i = digits - 1; i >= 0; i--, value /= 10)
		text[i] = '0' + value % 10;
	out.append(text, digits);
}

// "YYYY-MM-DD"
void
AppendDate(std::string& out, const struct tm& local)
{
	AppendDigits(out, local.tm_year + 1900, 4);
	out += '-';
	AppendDigits(out, local.tm_mon + 1, 2);
	out += '-';
	AppendDigits(out, local.tm_mday, 2);
}

// "HH:MM:SS"
void
AppendClock(std::string& out, const struct tm& local)
{
	AppendDigits(out, local.tm_hour, 2);
	out += ':';
	AppendDigits(out, local.tm_min, 2);
	out += ':';
	AppendDigits(out, local.tm_sec, 2);
}

// Four fields parted by tabs: date and time, sender, kind, text. Sender and text go through
// AppendPrintableText, since both come from outside the program.
class TextFormat : public LogFormat
{
public:
	void Record(std::string& out, const LogContact& contact, const LogRecord& record) override
	{
		const struct tm& local = fClock.At(record.when);
		AppendDate(out, local);
		out += ' ';
		AppendClock(out, local);
		out += '\t';
		const char* sender = Sender(contact, record);
		BPrivate::AppendPrintableText(out, sender, strlen(sender));
		out += '\t';
		out += KindName(record.kind);
		out += '\t';
		// The reference is either the record's own message or fText, so it holds only until one of
		// them changes.
		const std::string& text = record.Text(fText);
		BPrivate::AppendPrintableText(out, text.data(), text.size());
		out += '\n';
	}

private:
	LocalClock fClock;
	std::string fText;
};

class JsonFormat : public LogFormat
{
public:
	void Record(std::string& out, const LogContact& contact, const LogRecord& record) override
	{
		const struct tm& local = fClock.At(record.when);
		// The sign is written apart, so the offset is taken as an absolute value: -12600 seconds
		// gives 210 minutes, written "-03:30". The remainder keeps the hours within two digits.
		int minutes = (int)(labs(local.tm_gmtoff) / 60 % (24 * 60));
		out += "{\"time\": \"";
		AppendDate(out, local);
		out += 'T';
		AppendClock(out, local);
		out += local.tm_gmtoff < 0 ? '-' : '+';
		AppendDigits(out, minutes / 60, 2);
		out += ':';
		AppendDigits(out, minutes % 60, 2);
		out += "\", \"time_t\": " + std::to_string(record.when);
		// fRaw gathers the ill-formed members of one record; left uncleared, it would repeat the
		// bytes of the record before.
		fRaw.clear();
		_Member(out, "contact", std::string(contact.name.String()));
		_Member(out, "protocol", record.protocol);
		_Member(out, "id", record.id);
		out += ", \"kind\": \"";
		out += KindName(record.kind);
		out += '"';
		_Member(out, "text", record.message);
		_Member(out, "status", record.status);
		_Member(out, "old_status", record.oldStatus);
		// Comes last because the _Member calls above are what fill fRaw; a record whose strings
		// are all well formed has no "raw" at all.
		if (!fRaw.empty())
			out += ", \"raw\": {" + fRaw + "}";
		out += "}\n";
	}

private:
	void _Member(std::string& out, const char* name, const LogField& field)
	{
		// A missing field is left out, while one present but empty is written as "", so a reader
		// can tell them apart.
		if (field.present)
			_Member(out, name, field.text);
	}

	// Ill-formed UTF-8 shows as U+FFFD; its bytes are told in "raw", each as \u00XX.
	void _Member(std::string& out, const char* name, const std::string& value)
	{
		out += ", \"";
		out += name;
		out += "\": ";
		BPrivate::AppendJsonString(out, value.data(), value.size());
		if (WellFormed(value))
			return;
		if (!fRaw.empty())
			fRaw += ", ";
		fRaw += '"';
		fRaw += name;
		fRaw += "\": \"";
		for (unsigned char byte : value) {
			char escape[8];
			snprintf(escape, sizeof(escape), "\\u%04x", byte);
			fRaw += escape;
		}
		fRaw += '"';
	}

	// True for the empty string. ASCII bytes are passed without a call, and the first sequence of
	// length 0 ends the check.
	static bool WellFormed(const std::string& text)
	{
		for (size_t i = 0; i < text.size();) {
			if ((unsigned char)text[i] < 0x80) {
				i++;
				continue;
			}
			size_t sequence = BPrivate::Utf8SequenceLength(text.data() + i, text.size() - i);
			if (sequence == 0)
				return false;
			i += sequence;
		}
		return true;
	}

	LocalClock fClock;
	std::string fRaw;
};

// Text for an HTML page: the markup's characters as entities, ill-formed UTF-8 as U+FFFD,
// control characters (but line ends and tabs, which the page keeps) as the tools escape them.
void
AppendHtml(std::string& out, const std::string& text)
{
	// Each turn consumes at least one byte: single bytes reach the i++ at the end, longer
	// sequences advance i themselves and continue past it.
	for (size_t i = 0; i < text.size();) {
		unsigned char c = text[i];
		switch (c) {
		case '&':
			out += "&amp;";
			break;
		case '<':
			out += "&lt;";
			break;
		case '>':
			out += "&gt;";
			break;
		case '"':
			out += "&quot;";
			break;
		case '\'':
			out += "&#39;";
			break;
		case '\n':
		case '\t':
			out += (char)c;
			break;
		default:
			if (c < 0x20 || c == 0x7f)
				out += PrintableText(text.data() + i, 1);
			else if (c < 0x80)
				out += (char)c;
			else {
				uint32_t code;
				size_t sequence =
					BPrivate::Utf8SequenceLength(text.data() + i, text.size() - i, &code);
				// Ill-formed input becomes one replacement character per byte. Codes from 0x80 to
				// 0x9f are control characters as well, so they are escaped like those below 0x20.
				if (sequence == 0)
					out += "\xef\xbf\xbd";
				else if (code < 0xa0)
					out += PrintableText(text.data() + i, sequence);
				else
					out.append(text, i, sequence);
				// After a bad byte only that byte is skipped, so a good character right behind it
				// still shows.
				i += sequence > 0 ? sequence : 1;
				continue;
			}
			break;
		}
		i++;
	}
}

// The row classes sent, received and status are the words KindName returns, and the cell classes
// are those Record writes; change them together. The text cell's pre-wrap is what makes the line
// ends and tabs kept by AppendHtml visible.
const char* const kPageStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Parlora logs</title>
<style>
body { font-family: sans-serif; margin: 2em auto; max-width: 50em; color: #222; background: #fff; }
h1 { font-size: 1.6em; }
h2 { font-size: 1.3em; border-bottom: 2px solid #888; margin-top: 2em; }
h3 { font-size: 1em; color: #555; margin: 1.5em 0 0.5em; }
table { border-collapse: collapse; width: 100%; }
td { padding: 0.2em 0.5em; vertical-align: top; }
td.time { color: #777; white-space: nowrap; width: 5em; }
td.sender { font-weight: bold; white-space: nowrap; width: 8em; }
td.text { white-space: pre-wrap; overflow-wrap: anywhere; }
tr.sent td.sender { color: #1a5fb4; }
tr.received td.sender { color: #26a269; }
tr.sent td.text { background: #eef4fc; }
tr.status td { color: #777; font-style: italic; }
@media print {
  body { margin: 0; max-width: none; }
  section { break-before: page; }
  section:first-of-type { break-before: auto; }
  tr { break-inside: avoid; }
  tr.sent td.text { background: none; }
}
</style>
</head>
<body>
<h1>Parlora logs</h1>
)";

// Groups a contact's records into one table per day. fDay is both the day of the last heading and
// the sign that a table is open; it is empty until the contact's first record.
class HtmlFormat : public LogFormat
{
public:
	void Begin(std::string& out) override { out += kPageStart; }

	void BeginContact(std::string& out, const LogContact& contact) override
	{
		out += "<section>\n<h2>";
		AppendHtml(out, contact.name.String());
		out += "</h2>\n";
		// Forces a heading for the next contact even when its first record falls on the day the
		// last contact ended with.
		fDay.clear();
	}

	void Record(std::string& out, const LogContact& contact, const LogRecord& record) override
	{
		const struct tm& local = fClock.At(record.when);
		char weekday[16];
		strftime(weekday, sizeof(weekday), "%A, ", &local);
		std::string day = weekday;
		AppendDate(day, local);
		// Compares with the previous record only, so records out of order can bring the same day's
		// heading up again.
		if (day != fDay) {
			if (!fDay.empty())
				out += "</table>\n";
			out += "<h3>" + day + "</h3>\n<table>\n";
			fDay = day;
		}
		out += "<tr class=\"";
		out += KindName(record.kind);
		out += "\"><td class=\"time\">";
		AppendClock(out, local);
		out += "</td><td class=\"sender\">";
		AppendHtml(out, Sender(contact, record));
		out += "</td><td class=\"text\">";
		AppendHtml(out, record.Text(fText));
		out += "</td></tr>\n";
	}

	void EndContact(std::string& out, const LogContact&) override
	{
		// A contact without records never opened a table, so there is none to close.
		if (!fDay.empty())
			out += "</table>\n";
		out += "</section>\n";
	}

	void End(std::string& out) override { out += "</body>\n</html>\n"; }

private:
	LocalClock fClock;
	std::string fDay;
	std::string fText;
};

} // namespace

LogFormat::~LogFormat() {}

// The empty defaults let a form with no frame around its records override Record alone.
void
LogFormat::Begin(std::string&)
{
}

void
LogFormat::BeginContact(std::string&, const LogContact&)
{
}

void
LogFormat::EndContact(std::string&, const LogContact&)
{
}

void
LogFormat::End(std::string&)
{
}

std::unique_ptr<LogFormat>
MakeLogFormat(const char* name)
{
	if (strcmp(name, "text") == 0)
		return std::make_unique<TextFormat>();
	if (strcmp(name, "json") == 0)
		return std::make_unique<JsonFormat>();
	if (strcmp(name, "html") == 0)
		return std::make_unique<HtmlFormat>();
	return nullptr;
}
