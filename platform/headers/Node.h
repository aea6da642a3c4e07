// BNode: a file, folder or link in the file system, and its typed attributes.
#ifndef _NODE_H
#define _NODE_H

#include <fs_attr.h>
#include <StorageDefs.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

struct entry_ref;
class BDirectory;
class BEntry;

// A node by its device and inode, what node monitoring names.
struct node_ref
{
	node_ref() : device(-1), node(-1) {}
	node_ref(dev_t device, ino_t node) : device(device), node(node) {}

	bool operator==(const node_ref& other) const
	{
		return device == other.device && node == other.node;
	}
	bool operator!=(const node_ref& other) const { return !(*this == other); }
	bool operator<(const node_ref& other) const
	{
		return device != other.device ? device < other.device : node < other.node;
	}

	dev_t device;
	ino_t node;
};

class BNode
{
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& other);
	virtual ~BNode();

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();
	status_t InitCheck() const;

	status_t GetStat(struct stat* info) const;
	status_t GetNodeRef(node_ref* ref) const;

	status_t GetAttrInfo(const char* name, attr_info* info) const;
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
					 size_t length) const;
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
					  size_t length);
	status_t RemoveAttr(const char* name);
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();

	BNode& operator=(const BNode& other);
	bool operator==(const BNode& other) const;
	bool operator!=(const BNode& other) const { return !(*this == other); }

protected:
	friend class BEntry;

	// The absolute host path that (dir, path) names; a relative path starts at the folder.
	static status_t HostPathIn(const BDirectory* dir, const char* path, std::string& hostPath);
	// Opens a node on the host path found, or keeps the error of finding it; a link at the
	// leaf is the node itself, never followed. The path is found before the node is unset,
	// as it may have been found through this very node. The open waits for the first call
	// that needs it: attributes are read by the path until then, so a node made to read one
	// value costs one call. A rename or removal through the kit opens every waiting node
	// first, so a node stays on the file it was made for.
	status_t OpenNode(status_t found, std::string hostPath);
	// Takes the descriptor of a node opened by a subclass (or the error of the attempt).
	status_t SetOpened(int fd, status_t status, std::string hostPath);
	// What the open of a file learned of it: its node, for the node's whole open, and its
	// size, for a GetSize that follows with nothing changed.
	void KeepOpenedNode(dev_t device, ino_t node, off_t size);
	// The size kept at the open while nothing changed since; else false.
	bool TakeOpenedSize(off_t* size) const;

	// Opens every node whose open still waits; before a name changes.
	static void OpenWaitingNodes();

	mutable int fFd;
	mutable status_t fStatus;
	mutable bool fIsLink;
	// The absolute host path the node was opened by; relative paths of a folder start here.
	std::string fHostPath;

private:
	void _WaitToOpen(status_t found, std::string hostPath);
	status_t _Open() const;
	// With the lock on the waiting nodes held.
	void _OpenWaiting() const;
	void _LeaveWaiting() const;
	void _StopWaiting() const;
	status_t _ReadWhole(const char* name, type_code& type, std::vector<uint8>& data) const;

	std::vector<std::string> fAttrNames;
	size_t fNextAttr;
	bool fAttrsListed;

	// Waiting nodes are linked, so a rename can open them.
	mutable std::atomic<bool> fWaiting;
	mutable BNode* fPreviousWaiting;
	mutable BNode* fNextWaiting;

	// The value GetAttrInfo read, for the ReadAttr of the same attribute that follows it.
	mutable std::string fReadName;
	mutable type_code fReadType;
	mutable std::vector<uint8> fReadValue;
	mutable uint64 fReadAtChange;
	mutable bool fHasRead;

	node_ref fOpenedNode;
	off_t fOpenedSize;
	mutable uint64 fOpenedSizeAtChange;
	mutable bool fHasOpenedSize;
};

#endif // _NODE_H
