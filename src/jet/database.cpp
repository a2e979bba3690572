/*
 * Opens a Jet file and reads it into a shared DatabaseState. The pager's file is mapped by
 * FileImage and the header is parsed. When the header carries a database key, the pages are
 * decrypted in a private copy. Then MSysObjects at its fixed page is scanned into catalog entries,
 * and the definition of each table entry is read. Database is a thin handle over that state:
 * readers and row lookups decode pages through it, and each TableReader holds the same shared_ptr.
 */
#include "jet/database.h"

#include <array>

#include "jet/byte_order.h"
#include "jet/header_reader.h"
#include "jet/messages.h"
#include "jet/rc4.h"
#include "jet/table_definition_reader.h"
#include "jet/table_reader_state.h"

namespace jet {
namespace detail {

std::span<const std::uint8_t> DatabaseState::page(std::uint32_t number) const {
    // The limit is the header's page count. Page n starts at n times the page size, so page 3 of
    // 4096-byte pages starts at byte 12288.
    if (number >= header.pageCount)
        corrupt("第 " + std::to_string(number) + " 页超出文件末尾（文件共 " + std::to_string(header.pageCount) + " 页）");
    return image.bytes().subspan(std::size_t(number) * header.pageSize, header.pageSize);
}

void DatabaseState::corrupt(std::string_view what) const { throwCorrupt(path(), what); }

namespace {

// Pages after the header are RC4-encrypted with the database key mixed with the page number.
void decryptPages(DatabaseState& db) {
    // The mapping is read-only, so decryption works on a private copy that replaces it inside
    // image.
    auto bytes = db.image.makeWritableCopy();
    // Page 0, the header, is left as stored. Each later page n uses databaseKey XOR n as its key,
    // taken as four little-endian bytes.
    for (std::uint32_t n = 1; n < db.header.pageCount; ++n) {
        const std::uint32_t key = db.header.databaseKey ^ n;
        const std::array<std::uint8_t, 4> keyBytes{std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(key >> 16),
                                                   std::uint8_t(key >> 24)};
        rc4Apply(keyBytes, bytes.subspan(std::size_t(n) * db.header.pageSize, db.header.pageSize));
    }
}

// Any alternative other than a 64-bit integer gives the fallback. Integers are narrowed by plain
// conversion to T.
template <typename T>
T integerOr(const Value& v, T fallback) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return T(*i);
    return fallback;
}

void readCatalog(const std::shared_ptr<DatabaseState>& db) {
    TableDef catalogDef = readTableDefinition(*db, format::CatalogPage, "MSysObjects");
    const int id = catalogDef.columnIndex("Id");
    const int parentId = catalogDef.columnIndex("ParentId");
    const int name = catalogDef.columnIndex("Name");
    const int type = catalogDef.columnIndex("Type");
    const int flags = catalogDef.columnIndex("Flags");
    // Only Id, Name and Type are required. ParentId and Flags are read only when the columns
    // exist; otherwise the entry keeps its constructed values.
    if (id < 0 || name < 0 || type < 0) db->corrupt("系统表 MSysObjects 缺少必需的列");
    TableReaderState reader(db, std::move(catalogDef));
    std::vector<Value> row;
    while (reader.next(row, nullptr)) {
        CatalogEntry entry;
        // A Name that is not text leaves the entry's name as constructed.
        if (const auto* s = std::get_if<std::string>(&row[std::size_t(name)])) entry.name = *s;
        entry.id = integerOr<std::int32_t>(row[std::size_t(id)], 0);
        if (parentId >= 0) entry.parentId = integerOr<std::int32_t>(row[std::size_t(parentId)], 0);
        entry.type = integerOr<std::int16_t>(row[std::size_t(type)], 0);
        if (flags >= 0) entry.flags = integerOr<std::uint32_t>(row[std::size_t(flags)], 0);
        db->catalog.push_back(std::move(entry));
    }
    for (const auto& entry : db->catalog) {
        // Only entries of type 1 get a table definition read; all entries stay in catalog.
        if (entry.type != 1) continue;
        // The low 24 bits of the Id give the definition page, so an Id of 0x0A000010 reads page
        // 16.
        db->tables.push_back(readTableDefinition(*db, std::uint32_t(entry.id) & 0x00ffffff, entry.name));
        // System tables go into tables, so they can be found by name, but are left out of the
        // names tableNames() returns.
        if (entry.isUserTable()) db->userTables.push_back(entry.name);
    }
}

}  // namespace
}  // namespace detail

Database::Database(std::shared_ptr<detail::DatabaseState> state) : state_(std::move(state)) {}
Database::~Database() = default;

std::unique_ptr<Database> Database::open(const std::filesystem::path& file) {
    return open(file, os::systemFileSystem());
}

std::unique_ptr<Database> Database::open(const std::filesystem::path& file, os::FileSystem& fileSystem) {
    return open(Pager::open(file, Pager::Access::Read, fileSystem));
}

std::unique_ptr<Database> Database::open(std::shared_ptr<Pager> pager) {
    const std::filesystem::path file = pager->path();
    auto state = std::make_shared<detail::DatabaseState>(file, std::move(pager));
    // The header comes first: its version picks the layout, and its key and page size drive
    // decryption and page().
    state->header = detail::readFileHeader(state->image.bytes(), file);
    state->layout = &format::layoutFor(state->header.version);
    // A zero key means the pages are stored plain and the mapping is used as is.
    if (state->header.databaseKey != 0) detail::decryptPages(*state);
    detail::readCatalog(state);
    // The constructor is private, so make_unique cannot reach it and plain new is used.
    return std::unique_ptr<Database>(new Database(std::move(state)));
}

const std::filesystem::path& Database::path() const { return state_->path(); }
const FileHeader& Database::header() const { return state_->header; }
std::vector<std::string> Database::tableNames() const { return state_->userTables; }
const std::vector<CatalogEntry>& Database::catalog() const { return state_->catalog; }

bool Database::hasTable(std::string_view name) const {
    for (const auto& t : state_->tables)
        if (sameName(t.name, name)) return true;
    return false;
}

const TableDef& Database::table(std::string_view name) const {
    for (const auto& t : state_->tables)
        if (sameName(t.name, name)) return t;
    detail::throwFileError(path(), "中没有表“" + std::string(name) + "”");
}

TableDef Database::tableAt(std::uint32_t definitionPage, std::string_view name) const {
    return detail::readTableDefinition(*state_, definitionPage, std::string(name));
}

TableReader Database::read(std::string_view name) const { return read(table(name)); }

TableReader Database::read(const TableDef& definition) const {
    return TableReader(std::make_unique<detail::TableReaderState>(state_, definition));
}

bool Database::readRow(const TableDef& definition, RowId where, std::vector<Value>& row) const {
    // A row on a page owned by another table is reported as damage, not as a missing row.
    const detail::DataPage page(*state_, where.page);
    if (page.owner() != definition.definitionPage)
        state_->corrupt("第 " + std::to_string(where.page) + " 页不属于表“" + definition.name + "”");
    // A row number past the page's row count is simply a missing row.
    if (where.row >= page.rowCount()) return false;
    std::uint32_t storedOn = 0;
    // No bytes means the slot holds no live row, which returns false as an out-of-range row does.
    // storedOn is filled here and passed on to the decoder with the bytes.
    const auto bytes = detail::liveRowBytes(*state_, page, page.slot(where.row), storedOn);
    if (!bytes) return false;
    detail::RowDecoder decoder(*state_, definition);
    decoder.decode(*bytes, storedOn, row);
    return true;
}

std::span<const std::uint8_t> Database::page(std::uint32_t number) const { return state_->page(number); }

void Database::letGo() { state_->pager->letGo(); }
bool Database::holdAgain() { return state_->pager->holdAgain(); }
Pager& Database::pager() const { return *state_->pager; }

}  // namespace jet
