/*
 * Streams question rows into a page file under a temporary name, spilling long memo text onto
 * long-value pages. finish() then writes the primary-key index, usage maps, system catalog tables,
 * table definitions, global map and header into fixed pages, and renames the file over the target.
 * Row data pages receive page numbers only when they are closed, so each row keeps a page ordinal
 * that finish() maps to a page number. Once an append or finish throws, failed_ blocks any further
 * append or finish. The destructor removes the partial file unless finish succeeded.
 */
#include "jet/create/bank_writer.h"

#include <algorithm>

#include "jet/create/catalog_rows.h"
#include "jet/create/header_page.h"
#include "jet/create/index_builder.h"
#include "jet/create/row_encoder.h"
#include "jet/create/system_tables.h"
#include "jet/create/table_definition.h"
#include "jet/os/file_system.h"
#include "jet/create/text_encoding.h"
#include "jet/create/usage_map.h"
#include "jet/error.h"
#include "jet/format.h"

namespace jet {
namespace {

using namespace create;
const format::Layout& layout = format::Jet4Layout;
// Jet 4 pages are 4096 bytes; every size limit below derives from it.
constexpr std::uint32_t kPageSize = 4096;

// Where the fixed pages of a new bank go; the question rows stream from kFirstStreamedPage on.
enum FixedPage : std::uint32_t {
    kHeaderPage = 0,
    kGlobalMapPage = 1,
    kObjectsDefinition = 2,   // the catalog's definition is always on page 2
    kAcesDefinition = 3,
    kQueriesDefinition = 4,
    kRelationshipsDefinition = 5,
    kMapRowsPage = 6,         // the usage-map rows of every table, index and long-value column
    kObjectsIndexes = 7,      // 7, 8
    kAcesIndex = 9,
    kQueriesIndex = 10,
    kRelationshipsIndexes = 11,  // 11, 12, 13
    kObjectsData = 14,
    kAcesData = 15,
    kQuestionsDefinition = 16,
    // Passed to file_ at construction. The fixed pages below it are filled only at the end,
    // through putAt in writeCatalog, while rows and long values take their pages from allocate().
    kFirstStreamedPage = 17,
};
constexpr std::uint32_t kGlobalMapOwner = 1;  // the global map's page names itself as owner

// A single-page long value: the whole row on one LVAL page.
const std::uint32_t kMaxSinglePageValue = kPageSize - layout.dataRowTable - 2;
// A chained long value: each LVAL row starts with the pointer to the next.
const std::uint32_t kChainChunk = kMaxSinglePageValue - 4;
// Stored text up to this length stays inside the row itself; longer text goes to long-value pages.
const std::uint32_t kMaxInlineValue = layout.maxInlineLongValue;
// The fewest bytes a data page must have left to count as having free space.
constexpr std::size_t kUsefulFreeSpace = 64;
// An Access file holds at most 2 GB; room is kept for what finish() adds (index and map pages).
constexpr std::uint64_t kMaxPages = (std::uint64_t(2) << 30) / kPageSize;
// 2 GB over 4096-byte pages gives 524288 pages; 64 of them are held back for finish() on top of
// the estimated index pages.
constexpr std::uint64_t kFinishReserve = 64;
// Used only to estimate primary-key pages in append: a million rows at 400 per page count as 2500
// pages.
constexpr std::uint64_t kIndexEntriesPerPage = 400;

// Appends to the whole name, so "bank.mdb" becomes "bank.mdb.partial" in the same folder, and the
// final rename stays within that folder.
std::filesystem::path partialPath(const std::filesystem::path& target) {
    std::filesystem::path p = target;
    p += ".partial";
    return p;
}

}  // namespace

// target_ is declared before partial_, so it is already resolved by realPath when partial_ is
// derived from it. Data pages name the question table's definition page as owner; long-value pages
// use the long-value owner.
BankWriter::BankWriter(std::filesystem::path target, double creationDate)
    : target_(os::systemFileSystem().realPath(target)), partial_(partialPath(target_)), creationDate_(creationDate),
      file_(partial_, kPageSize, kFirstStreamedPage), questions_(questionTableLayout()),
      dataPage_(kPageSize, kQuestionsDefinition), longValuePage_(kPageSize, DataPage::kLongValueOwner) {
    // The table definition records the page it will be written to.
    questions_.definitionPage = kQuestionsDefinition;
    rowBuffer_.reserve(64);
}

// Removal errors are swallowed so the destructor never throws; if the remove fails, the partial
// file stays on disk.
BankWriter::~BankWriter() {
    if (!finished_) {
        try {
            os::systemFileSystem().remove(partial_);
        } catch (const Error&) {
        }
    }
}

// Returns a page << 8 | row pointer to the stored value and reports through singlePage whether the
// value shares a single page or is chained over pages of its own.
std::uint32_t BankWriter::storeLongValue(const Bytes& value, bool& singlePage) {
    singlePage = value.size() <= kMaxSinglePageValue;
    if (singlePage) {
        // A shared page that cannot take the value is written out first; the value then starts a
        // fresh page.
        if (!longValuePage_.empty() && longValuePage_.room() < value.size()) closeLongValuePage();
        // Unlike a data page, a shared long-value page gets its number when it is opened, because
        // the returned pointer needs it at once.
        if (longValuePage_.empty()) longValuePageNumber_ = file_.allocate();
        const std::uint16_t row = longValuePage_.add(value);
        return format::makePointer(longValuePageNumber_, row);
    }
    // A chain over pages of its own, numbered in a row so that each knows the next.
    const std::size_t chunks = (value.size() + kChainChunk - 1) / kChainChunk;
    const std::uint32_t first = file_.allocate();
    // All chunk pages are taken back to back before any is written, so that chunk i sits on first
    // + i and can point to first + i + 1. Example: a value of 2.5 chunks takes 3 pages.
    for (std::size_t i = 1; i < chunks; ++i) file_.allocate();
    DataPage page(kPageSize, DataPage::kLongValueOwner);
    Bytes row;
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t begin = i * kChainChunk;
        const std::size_t end = std::min(value.size(), begin + kChainChunk);
        const std::uint32_t number = first + std::uint32_t(i);
        // The first 4 bytes hold the pointer to the next chunk at row 0; on the last chunk they
        // stay zero, which ends the chain.
        row.assign(4, 0);
        if (i + 1 < chunks) put32(row.data(), format::makePointer(number + 1, 0));
        row.insert(row.end(), value.begin() + std::ptrdiff_t(begin), value.begin() + std::ptrdiff_t(end));
        // One page object is reused for every chunk, each on a page of its own.
        page.reset(DataPage::kLongValueOwner);
        page.add(row);
        file_.put(number, page.bytes());
        // Chain pages join the long-value list for its usage map; finish() sorts the list, since
        // chains and shared pages interleave.
        longValuePages_.push_back(number);
    }
    return format::makePointer(first, 0);
}

void BankWriter::append(std::optional<std::string_view> question, std::optional<std::uint32_t> givenId) {
    if (finished_ || failed_) throw Error("题库已经写完，不能再添加行");
    // 0x7fffffff is the largest positive 32-bit value, so no AutoNumber can follow it.
    if (lastId_ >= 0x7fffffffu) throw Error("题库的行数超出了自动编号的范围");
    // A given ID must exceed the last one and stay within the positive 32-bit range.
    if (givenId && (*givenId <= lastId_ || *givenId > 0x7fffffffu)) throw Error("内部错误：行的编号必须递增");
    // Refused before anything is written, so the bank can still be finished without this row.
    const std::uint64_t longValuePages = question ? question->size() * 2 / kChainChunk + 2 : 0;
    if (file_.pageCount() + longValuePages + 1 + rowCount_ / kIndexEntriesPerPage + kFinishReserve > kMaxPages)
        throw Error("题库超出了 Access 文件 2 GB 的上限");
    // Any throw from here on marks the writer failed, because pages may already have been
    // allocated.
    try {
        const std::uint32_t id = givenId ? *givenId : lastId_ + 1;
        // Row: column count, ID, the memo field, end of data, its offset, variable count, null mask.
        constexpr std::size_t kMemoStart = 6;
        constexpr std::size_t kReference = format::LongValueReferenceSize;
        Bytes& row = rowBuffer_;
        row.assign(kMemoStart, 0);
        // Bytes 0 to 5: the column count 2, then the 32-bit ID at offset 2.
        put16(&row[0], 2);
        put32(&row[2], id);
        // A set bit marks a column with a value. Bit 0 (ID) is always set; bit 1 (memo) is set
        // only when a question is given.
        std::uint8_t nullMask = 0x01;
        if (question) {
            // stored belongs to encoder_ and is fully used before the next store call.
            const Bytes& stored = encoder_.store(*question);
            // The length shares its 32-bit word with the flag bits, so longer values cannot be
            // described.
            if (stored.size() > format::LongValueLengthMask) throw Error("题目太长");
            const auto length = std::uint32_t(stored.size());
            row.resize(kMemoStart + kReference, 0);
            // Inline text follows the whole reference area, with the inline flag set in the length
            // word.
            if (length <= kMaxInlineValue) {
                put32(&row[kMemoStart], length | format::LongValueInline);
                row.insert(row.end(), stored.begin(), stored.end());
            } else {
                bool singlePage = false;
                const std::uint32_t pointer = storeLongValue(stored, singlePage);
                // The pointer goes after the length word; the flags tell readers whether it names
                // one shared page or the start of a chain.
                put32(&row[kMemoStart], length | (singlePage ? format::LongValueSinglePage : 0));
                put32(&row[kMemoStart + 4], pointer);
            }
            nullMask |= 0x02;
        }
        // Example: for a Null question, end is 6. The trailer then writes 6, 6, a variable count
        // of 1 and the mask 0x01, giving a 13-byte row whose memo field has zero length.
        const std::size_t end = row.size();
        row.resize(end + 7);
        put16(&row[end], std::uint32_t(end));   // end of the variable data
        put16(&row[end + 2], kMemoStart);        // where the memo field starts
        put16(&row[end + 4], 1);
        row[end + 6] = nullMask;

        // A data page that cannot take the row is closed first, which gives it its number and
        // writes it.
        if (!dataPage_.empty() && dataPage_.room() < row.size()) closeDataPage();
        const std::uint16_t slot = dataPage_.add(row);
        // dataPages_.size() is the ordinal the open page will have once it is closed; finish()
        // turns it into a page number.
        rowPointers_.push_back(format::makePointer(std::uint32_t(dataPages_.size()), slot));
        // ids_ stays empty while the IDs run 1..n. At the first break, 1..rowCount_ are filled in
        // and every later ID is stored. Example: IDs 1, 2, 3, 7 leave ids_ as 1, 2, 3, 7. A first
        // row with ID 5 stores just 5.
        if (ids_.empty() && id != rowCount_ + 1)  // the IDs leave 1..n: from now on each is kept
            for (std::uint32_t earlier = 1; earlier <= rowCount_; ++earlier) ids_.push_back(earlier);
        if (!ids_.empty() || id != rowCount_ + 1) ids_.push_back(id);
        ++rowCount_;
        lastId_ = id;
    } catch (...) {
        failed_ = true;  // the pages already handed out would otherwise stay unwritten
        throw;
    }
}

// A data page's number is allocated only here. Each closed page with at least 64 free bytes
// replaces the one remembered for the free-space map.
void BankWriter::closeDataPage() {
    if (dataPage_.empty()) return;
    const std::uint32_t number = file_.allocate();
    if (dataPage_.freeSpace() >= kUsefulFreeSpace) lastDataPageFree_ = number;
    file_.put(number, dataPage_.bytes());
    dataPages_.push_back(number);
    // The page object is reused for the next rows, still owned by the question table.
    dataPage_.reset(kQuestionsDefinition);
}

void BankWriter::closeLongValuePage() {
    if (longValuePage_.empty()) return;
    // This page already got its number when it was opened, so it is only written and listed here.
    if (longValuePage_.freeSpace() >= kUsefulFreeSpace) lastLongValuePageFree_ = longValuePageNumber_;
    file_.put(longValuePageNumber_, longValuePage_.bytes());
    longValuePages_.push_back(longValuePageNumber_);
    longValuePage_.reset(DataPage::kLongValueOwner);
}

void BankWriter::finish(const std::function<void()>& beforeReplacing) {
    if (finished_) throw Error("题库已经写完");
    if (failed_) throw Error("写入题库时出错，文件不完整");
    // Set at the start so that a throw anywhere in finish leaves the writer failed, and finish
    // cannot be tried again.
    failed_ = true;  // until the end is reached
    // The open pages are flushed first so that the last rows' ordinals have page numbers before
    // the pointers are mapped.
    closeDataPage();
    closeLongValuePage();
    // Chain pages and shared pages were listed out of order; the usage map wants them ascending.
    std::sort(longValuePages_.begin(), longValuePages_.end());
    for (std::uint32_t& pointer : rowPointers_)  // data page ordinals become page numbers
        pointer = format::makePointer(dataPages_[format::pointerPage(pointer)], format::pointerRow(pointer));
    questions_.rowCount = rowCount_;
    // The next AutoNumber follows the higher of the last ID written and any value given through
    // keepAutoNumberFrom.
    questions_.lastAutoNumber = std::max(lastId_, lastAutoNumber_);
    // Writes through file_, so it must run before the close.
    writeCatalog();
    file_.close();
    // Runs once the partial file is complete and closed, but before the target is replaced.
    if (beforeReplacing) beforeReplacing();
    os::FileSystem& fileSystem = os::systemFileSystem();
    // The rename replaces the target, so the target changes only after every page is written.
    fileSystem.rename(partial_, target_);
    // The new name is durable only once its folder is.
    fileSystem.syncFolder(os::folderOf(target_));
    failed_ = false;
    finished_ = true;
}

void BankWriter::writeCatalog() {
    // New pages from here on take the next free numbers, after the streamed rows.
    const auto allocate = [this] { return file_.allocate(); };
    const auto write = [this](std::uint32_t page, const Bytes& bytes) { file_.put(page, bytes); };

    // The question table's primary key, over as many pages as it needs.
    const BuiltIndex primaryKey =
        buildSequentialLongIndex(rowPointers_, ids_, kQuestionsDefinition, kPageSize, allocate, write);

    // Usage-map rows, all on one page; each row pointer names its slot there.
    DataPage mapRows(kPageSize, 0);
    // Pages of maps too large to sit inline in their row; they are written once the question
    // table's maps are built.
    std::vector<std::pair<std::uint32_t, Bytes>> mapPages;
    const auto addMap = [&](const std::vector<std::uint32_t>& pages) {
        UsageMap map = buildUsageMap(pages, kPageSize, allocate);
        for (auto& p : map.pages) mapPages.push_back(std::move(p));
        if (mapRows.room() < map.row.size()) throw Error("内部错误: 使用图放不下");
        return format::makePointer(kMapRowsPage, mapRows.add(map.row));
    };
    // Page 0 is the header and never a data page, so 0 means "no page with room" and yields an
    // empty map.
    const auto single = [](std::uint32_t page) { return page ? std::vector<std::uint32_t>{page} : std::vector<std::uint32_t>{}; };

    questions_.usageMap = addMap(dataPages_);
    questions_.freeSpaceMap = addMap(single(lastDataPageFree_));
    questions_.indexes[0].rootPage = primaryKey.rootPage;
    questions_.indexes[0].usageMap = addMap(primaryKey.pages);
    // Column 1 is the memo column. Its entry pairs the usage map of all long-value pages with the
    // free-space map of the last one that has room.
    questions_.longValueMaps.push_back({questions_.columns[1].number, addMap(longValuePages_),
                                        addMap(single(lastLongValuePageFree_))});
    for (auto& [page, bytes] : mapPages) file_.put(page, bytes);

    // System tables: their rows, their one-page indexes and their maps.
    TableLayout objects = msysObjectsLayout(), aces = msysAcesLayout(), queries = msysQueriesLayout(),
                relationships = msysRelationshipsLayout();
    objects.definitionPage = kObjectsDefinition;
    aces.definitionPage = kAcesDefinition;
    queries.definitionPage = kQueriesDefinition;
    relationships.definitionPage = kRelationshipsDefinition;

    // Both the created and updated dates of every catalog object are the bank's creation date.
    const double now = creationDate_;
    DataPage objectRows(kPageSize, kObjectsDefinition);
    std::vector<IndexEntry> byParentAndName, byId;
    for (const CatalogObject& o : catalogObjects(kQuestionsDefinition)) {
        std::vector<Cell> cells(objects.columns.size());
        cells[0] = std::int64_t(o.id);
        cells[1] = std::int64_t(o.parentId);
        cells[2] = utf16le(o.name);
        cells[3] = std::int64_t(o.type);
        cells[4] = now;
        cells[5] = now;
        cells[6] = o.owner;
        // The flags go through int32 so that a high bit becomes a negative long: 0x80000000 is
        // stored as -2147483648.
        cells[7] = std::int64_t(std::int32_t(o.flags));
        const Bytes row = encodeRow(objects, cells);
        if (objectRows.room() < row.size()) throw Error("内部错误: 目录放不下");
        // Index entries keep the row as one byte, so the slot is narrowed to 8 bits.
        const std::uint8_t slot = std::uint8_t(objectRows.add(row));
        // The key is the parent ID followed by the name's sort key, so entries order by parent,
        // then by name.
        Bytes key = longKey(o.parentId);
        appendBytes(key, generalSortKey(o.name));
        byParentAndName.push_back({std::move(key), kObjectsData, slot});
        byId.push_back({longKey(o.id), kObjectsData, slot});
    }
    objects.rowCount = objectRows.rowCount();

    DataPage aceRows(kPageSize, kAcesDefinition);
    std::vector<IndexEntry> byObject;
    for (const AccessControlEntry& a : accessControlEntries(kQuestionsDefinition)) {
        const Bytes row = encodeRow(aces, {std::int64_t(a.objectId), a.sid, std::int64_t(a.mask), std::int64_t(a.inheritable)});
        if (aceRows.room() < row.size()) throw Error("内部错误: 权限表放不下");
        const std::uint8_t slot = std::uint8_t(aceRows.add(row));
        byObject.push_back({longKey(a.objectId), kAcesData, slot});
    }
    aces.rowCount = aceRows.rowCount();

    // Ties on the key are broken by page and row, so equal keys keep a fixed order.
    const auto byKey = [](const IndexEntry& a, const IndexEntry& b) {
        if (a.key != b.key) return a.key < b.key;
        return std::pair(a.page, a.row) < std::pair(b.page, b.row);
    };
    // A system index lives on its one fixed page.
    const auto fixedIndex = [&](TableLayout& table, std::size_t which, std::vector<IndexEntry> entries, std::uint32_t page) {
        std::sort(entries.begin(), entries.end(), byKey);
        bool used = false;
        const auto onePage = [&] {
            if (used) throw Error("内部错误: 系统索引放不下一页");
            used = true;
            return page;
        };
        const auto put = [&](std::uint32_t number, const Bytes& bytes) { file_.putAt(number, bytes); };
        const BuiltIndex built = buildIndex(entries, table.definitionPage, kPageSize, onePage, put);
        table.indexes[which].rootPage = built.rootPage;
        table.indexes[which].usageMap = addMap(built.pages);
    };
    const auto tableMaps = [&](TableLayout& table, std::uint32_t dataPage) {
        table.usageMap = addMap(single(dataPage));
        table.freeSpaceMap = addMap(single(dataPage));
        for (const ColumnLayout& c : table.columns)
            if (c.longValue()) table.longValueMaps.push_back({c.number, addMap({}), addMap({})});
    };
    tableMaps(objects, kObjectsData);
    fixedIndex(objects, 0, byParentAndName, kObjectsIndexes);
    fixedIndex(objects, 1, byId, kObjectsIndexes + 1);
    tableMaps(aces, kAcesData);
    fixedIndex(aces, 0, byObject, kAcesIndex);
    // The queries and relationships tables hold no rows; data page 0 gives them empty maps, and
    // their indexes are built empty on their fixed pages.
    tableMaps(queries, 0);
    fixedIndex(queries, 0, {}, kQueriesIndex);
    tableMaps(relationships, 0);
    for (std::size_t i = 0; i < relationships.indexes.size(); ++i)
        fixedIndex(relationships, i, {}, kRelationshipsIndexes + std::uint32_t(i));

    // The fixed pages are written only now, after every addMap has added its row to mapRows and
    // every layout holds its map and index pointers.
    file_.putAt(kObjectsData, objectRows.bytes());
    file_.putAt(kAcesData, aceRows.bytes());
    file_.putAt(kMapRowsPage, mapRows.bytes());
    file_.putAt(kObjectsDefinition, tableDefinitionPage(objects, kPageSize));
    file_.putAt(kAcesDefinition, tableDefinitionPage(aces, kPageSize));
    file_.putAt(kQueriesDefinition, tableDefinitionPage(queries, kPageSize));
    file_.putAt(kRelationshipsDefinition, tableDefinitionPage(relationships, kPageSize));
    file_.putAt(kQuestionsDefinition, tableDefinitionPage(questions_, kPageSize));

    // The global map: pages past the end of the file within its reach count as free.
    const std::uint32_t pageCount = file_.pageCount();
    std::vector<std::uint32_t> beyondEnd;
    for (std::uint32_t p = pageCount; p < kInlineMapPages; ++p) beyondEnd.push_back(p);
    DataPage global(kPageSize, kGlobalMapOwner);
    global.add(inlineUsageMap(0, beyondEnd));
    global.add(inlineUsageMap(0, {}));
    file_.putAt(kGlobalMapPage, global.bytes());
    // The header is written last, after every other fixed page.
    file_.putAt(kHeaderPage, headerPage(kPageSize, creationDate_));
}

}  // namespace jet
