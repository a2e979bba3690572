#include "jet/write/index_seek.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jet/format.h"
#include "jet/messages.h"
#include "jet/write/index_key.h"
#include "jet/write/index_tree.h"
#include "jet/write/page_journal.h"
#include "jet/write/page_store.h"

namespace jet {
namespace {

// A descriptor the seek reads the file through, closed when it goes.
struct ReadOnlyFile {
    explicit ReadOnlyFile(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd < 0) detail::throwFileError(path, std::string("无法读取：") + std::strerror(errno));
    }
    ~ReadOnlyFile() { ::close(fd); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd;
};

}  // namespace

std::optional<std::vector<RowId>> rowsWithIndexKey(const Database& db, const TableDef& table, const IndexDef& index,
                                                   const std::vector<Value>& row) {
    if (!write::canMaintainIndex(table, index)) return std::nullopt;
    const auto key = write::indexKey(table, index, row);
    if (!key) return std::nullopt;
    const ReadOnlyFile file(db.path());
    // Pages are only read: the change is never committed.
    PageTransaction pages(db.path(), file.fd, db.header().pageSize);
    write::PageStore store(pages);
    std::vector<RowId> rows;
    for (std::uint32_t pointer : write::IndexTree(store, table, index).rowsWithKey(*key))
        rows.push_back(RowId{format::pointerPage(pointer), format::pointerRow(pointer)});
    return rows;
}

}  // namespace jet
