// The window's combinations of a record's kind, protocol and old status (LogRowDetails),
// each kept once and found by a record's own texts, without making strings of them.
#ifndef ROW_DETAILS_TABLE_H
#define ROW_DETAILS_TABLE_H

#include <functional>
#include <string_view>
#include <unordered_set>

#include "LogRow.h"

class RowDetailsTable
{
public:
	// The combination, or NULL when the window has none such yet.
	const LogRowDetails* Find(int32 kind, const char* protocol, const char* oldStatus) const
	{
		auto found = fDetails.find(Key{kind, protocol, oldStatus});
		return found != fDetails.end() ? &*found : NULL;
	}

	// Keeps the combination for as long as the table lives; rows may point to it.
	const LogRowDetails* Add(LogRowDetails details)
	{
		return &*fDetails.insert(std::move(details)).first;
	}

private:
	struct Key
	{
		int32 kind;
		std::string_view protocol;
		std::string_view oldStatus;
	};

	static Key KeyOf(const LogRowDetails& details)
	{
		return Key{details.kind, details.protocol, details.oldStatus};
	}

	struct Hash
	{
		using is_transparent = void;
		size_t operator()(const Key& key) const
		{
			std::hash<std::string_view> text;
			return (text(key.protocol) * 31 + text(key.oldStatus)) * 31 + key.kind;
		}
		size_t operator()(const LogRowDetails& details) const { return (*this)(KeyOf(details)); }
	};

	struct Equal
	{
		using is_transparent = void;
		static bool Same(const Key& a, const Key& b)
		{
			return a.kind == b.kind && a.protocol == b.protocol && a.oldStatus == b.oldStatus;
		}
		bool operator()(const LogRowDetails& a, const LogRowDetails& b) const
		{
			return Same(KeyOf(a), KeyOf(b));
		}
		bool operator()(const Key& a, const LogRowDetails& b) const { return Same(a, KeyOf(b)); }
		bool operator()(const LogRowDetails& a, const Key& b) const { return Same(KeyOf(a), b); }
	};

	// Node-based: what rows point to stays where it is as the table grows.
	std::unordered_set<LogRowDetails, Hash, Equal> fDetails;
};

#endif // ROW_DETAILS_TABLE_H
