/*
 * Places, follows and frees the page rows that hold a table's long values, the Memo and OLE cells
 * too large to stay inside their row. longValueMaps reads from the table definition the usage map
 * and free-space map of each long-value column, and LongValuePages loads them once to choose pages
 * with room. encode hands each value that leaves the row to store, which writes it as one row or
 * as a chain of pieces. freeValuesOf walks a row's references and deletes their pieces. Every page
 * written is remembered, so finish must be called after the changes to set each page's bit in its
 * free-space map.
 */
#include "jet/write/long_value_pages.h"

#include <algorithm>
#include <set>

#include "jet/byte_order.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/write/editable_page.h"

namespace jet::write {
namespace {

using ByteString = std::vector<std::uint8_t>;
const format::Layout& layout = format::Jet4Layout;
constexpr std::uint32_t kLongValueOwner = 0x4c41564c;  // "LVAL"
// Written into a freed slot's flags so the slot stays in place but counts as deleted.
constexpr std::uint16_t kDeletedFlags = format::RowDeletedFlag | format::RowLookupFlag;
// Column number that ends the definition's list of long-value column maps.
constexpr std::uint16_t kNoColumn = 0xffff;
// The fewest bytes an LVAL page must have left to be listed as having free space (as new banks have it).
constexpr std::size_t kUsefulFreeSpace = 64;

bool isLongValueColumn(const ColumnDef& c) { return !c.fixed && (c.type == ColumnType::Memo || c.type == ColumnType::OLE); }

// Little-endian, like the detail::le32 reads it pairs with.
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// The definition's bytes with offsets running on across its pages: the first page whole, each
// continuation after its 8-byte header.
ByteString definitionBytes(const PageStore& store, std::uint32_t first)
{
    ByteString bytes;
    std::set<std::uint32_t> seen;
    // The set stops a next-page chain that loops back on itself; page 0 ends the chain.
    for (std::uint32_t page = first; page != 0 && seen.insert(page).second;) {
        const ByteString image = store.read(page);
        if (image[0] != std::uint8_t(format::PageType::TableDefinition))
            break;
        // Skipping each continuation's header makes offsets continuous: if the first page has N
        // bytes, byte 8 of the second page lands at offset N.
        bytes.insert(bytes.end(), image.begin() + (bytes.empty() ? 0 : 8), image.end());
        page = detail::le32(image.data() + layout.tdefNextPage);
    }
    return bytes;
}

// A pointer counts as a map only when its row reads and starts with one of the two map kinds; a
// failed read counts as no.
bool looksLikeUsageMap(const PageStore& store, std::uint32_t pointer)
{
    try {
        const ByteString row = store.readRow(pointer);
        return !row.empty() && (row[0] == format::UsageMapInline || row[0] == format::UsageMapReference);
    } catch (const Error&) {
        return false;
    }
}

// The bytes of the stored value a long-value column's cell becomes, as the row encoder makes them;
// nothing when the cell is Null or not of a kind the column takes.
std::optional<ByteString> storedBytes(const ColumnDef& c, const Value& v)
{
    if (c.type == ColumnType::Memo) {
        if (auto* s = std::get_if<std::string>(&v))
            return storedTextBytes(c, *s);
        // An integer put in a Memo column is stored as its decimal text.
        if (auto* i = std::get_if<std::int64_t>(&v))
            return storedTextBytes(c, std::to_string(*i));
    } else {
        if (auto* b = std::get_if<Bytes>(&v))
            return ByteString(b->data.begin(), b->data.end());
        if (auto* s = std::get_if<std::string>(&v))
            return ByteString(s->begin(), s->end());
    }
    return std::nullopt;
}

}  // namespace

// Walks past the fixed block, the index counts, the column entries and names, and the index
// entries and names to reach the list of column maps. Returns nothing when the list runs past the
// definition or an entry names an unknown column, repeats one, or points at rows that are not
// maps.
std::optional<std::vector<LongValueColumnMaps>> longValueMaps(const PageStore& store, const TableDef& table)
{
    const ByteString def = definitionBytes(store, table.definitionPage);
    std::size_t pos = layout.tdefBlockEnd + std::size_t(table.physicalIndexCount) * layout.physicalIndexCountEntry +
                      table.columns.size() * layout.columnEntry;
    auto skipNames = [&](std::size_t count) {
        // Each name is a 2-byte length followed by that many bytes; the walk stops when the length
        // field itself would lie past the end.
        for (std::size_t i = 0; i < count && pos + 2 <= def.size(); ++i)
            pos += 2 + detail::le16(def.data() + pos);
    };
    skipNames(table.columns.size());
    pos += std::size_t(table.physicalIndexCount) * layout.physicalIndexEntry +
           std::size_t(table.logicalIndexCount) * layout.logicalIndexEntry;
    skipNames(table.logicalIndexCount);

    std::vector<LongValueColumnMaps> result;
    for (;;) {
        if (pos + 2 > def.size())
            return std::nullopt;
        const std::uint16_t number = detail::le16(def.data() + pos);
        if (number == kNoColumn)
            return result;
        if (pos + 10 > def.size())
            return std::nullopt;
        // Each entry takes 10 bytes: the column number, then the usage map pointer, then the
        // free-space map pointer.
        LongValueColumnMaps maps{number, detail::le32(def.data() + pos + 2), detail::le32(def.data() + pos + 6)};
        pos += 10;
        const bool known = std::any_of(table.columns.begin(), table.columns.end(), [&](const ColumnDef& c) {
            return c.number == number && isLongValueColumn(c);
        });
        const bool repeated = std::any_of(result.begin(), result.end(), [&](const auto& m) { return m.column == number; });
        if (!known || repeated || !looksLikeUsageMap(store, maps.usageMap) || !looksLikeUsageMap(store, maps.freeSpaceMap))
            return std::nullopt;
        result.push_back(maps);
    }
}

// Reads a row from both ends: the column count in its first 2 bytes, the null mask in its last
// bytes, and the variable-column count just before the mask, with the 2-byte offsets running
// backwards before that. For 10 columns the mask is 2 bytes, so the count sits at size - 4.
std::vector<ColumnLongValue> columnLongValues(const TableDef& table, const ByteString& row)
{
    std::vector<ColumnLongValue> values;
    if (row.size() < 4)
        return values;
    const std::size_t columnCount = detail::le16(row.data());
    const std::size_t maskSize = (columnCount + 7) / 8;
    if (row.size() < maskSize + 4)
        return values;
    const std::size_t varCountAt = row.size() - maskSize - 2;
    const std::size_t varCount = detail::le16(row.data() + varCountAt);
    // The offset table and the count must fit after the 2-byte column count, or the row is not
    // read.
    if (varCountAt < 2 * (varCount + 1))
        return values;
    const std::uint8_t* mask = row.data() + row.size() - maskSize;
    for (const ColumnDef& c : table.columns) {
        if (!isLongValueColumn(c) || c.varIndex >= varCount || c.number / 8 >= maskSize)
            continue;
        // A clear bit is a Null cell, which has no reference.
        if (!(mask[c.number / 8] & (1u << (c.number % 8))))
            continue;  // Null
        const std::size_t start = detail::le16(row.data() + varCountAt - 2 * (c.varIndex + 1));
        if (start + format::LongValueReferenceSize > row.size())
            continue;
        const std::uint32_t length = detail::le32(row.data() + start);
        // Values kept inside the reference occupy no pages.
        if (length & format::LongValueInline)
            continue;
        values.push_back({c.number, {detail::le32(row.data() + start + 4), (length & format::LongValueSinglePage) != 0}});
    }
    return values;
}

// Each piece's first 4 bytes name the next piece. The walk ends on a repeated pointer, a page not
// owned by long values, a row beyond the page's rows, or a single-page value.
std::vector<std::uint32_t> longValuePages(const PageStore& store, const LongValueRef& ref)
{
    std::vector<std::uint32_t> pages;
    std::set<std::uint32_t> seen;
    for (std::uint32_t pointer = ref.pointer; pointer != 0 && seen.insert(pointer).second;) {
        const std::uint32_t number = format::pointerPage(pointer);
        EditablePage page(store.read(number));
        const std::uint16_t row = format::pointerRow(pointer);
        if (page.owner() != kLongValueOwner || row >= page.rowCount())
            break;
        pages.push_back(number);
        const ByteString& bytes = page.row(row).bytes;
        if (ref.singlePage || bytes.size() < 4)
            break;
        pointer = detail::le32(bytes.data());
    }
    return pages;
}

// When the maps are missing or fail the checks, the list is empty and every value goes to pages
// outside any map.
LongValuePages::LongValuePages(PageStore& store, const TableDef& table)
    : store_(store), table_(table), maps_(longValueMaps(store, table).value_or(std::vector<LongValueColumnMaps>{}))
{
}

std::optional<std::size_t> LongValuePages::mapsOf(std::uint16_t column) const
{
    for (std::size_t i = 0; i < maps_.size(); ++i)
        if (maps_[i].column == column)
            return i;
    return std::nullopt;
}

ByteString LongValuePages::encode(const std::vector<Value>& values)
{
    // The encoder hands over the values that leave the row in the order of their variable-column
    // slots, without naming the column: each is matched to the next column in that order that holds it.
    struct Pending {
        std::optional<std::size_t> maps;
        ByteString bytes;
    };
    std::vector<std::pair<std::uint16_t, Pending>> pending;  // by slot
    for (std::size_t i = 0; i < table_.columns.size() && i < values.size(); ++i) {
        const ColumnDef& c = table_.columns[i];
        if (!isLongValueColumn(c) || isNull(values[i]))
            continue;
        // Only values longer than the inline limit leave the row and need pages.
        if (auto bytes = storedBytes(c, values[i]); bytes && bytes->size() > layout.maxInlineLongValue)
            pending.push_back({c.varIndex, {mapsOf(c.number), std::move(*bytes)}});
    }
    // Stable, so columns that share a slot keep their column order.
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t next = 0;
    return encodeRow(table_, values, [&](const ByteString& stored) {
        std::optional<std::size_t> maps;
        // Matches by content, searching only after the last match, so equal values in two columns
        // pair up in order. A value with no match gets no maps.
        for (std::size_t i = next; i < pending.size(); ++i)
            if (pending[i].second.bytes == stored) {
                maps = pending[i].second.maps;
                next = i + 1;
                break;
            }
        return store(stored, maps);
    });
}

void LongValuePages::freeValuesOf(const ByteString& row)
{
    for (const ColumnLongValue& value : columnLongValues(table_, row))
        free(value.ref, mapsOf(value.column));
}

ByteString LongValuePages::store(const ByteString& stored, std::optional<std::size_t> maps)
{
    // The 2 bytes are the row's entry in the page's offset table.
    const std::size_t singleLimit = store_.pageSize() - layout.dataRowTable - 2;
    ByteString reference(format::LongValueReferenceSize, 0);
    if (stored.size() <= singleLimit) {
        const std::uint32_t pointer = addRow(stored, maps);
        // The single-page flag rides in the length word.
        put32(&reference[0], std::uint32_t(stored.size()) | format::LongValueSinglePage);
        put32(&reference[4], pointer);
        return reference;
    }
    // Pieces from the last to the first, each naming the next, so that each may go wherever there is
    // room (a page freed whole by an earlier value, or a new one).
    const std::size_t chunk = singleLimit - 4;
    // With room for c bytes per piece, a value of 2c + 1 bytes takes 3 pieces: the last holds 1
    // byte, and the reference names the first.
    const std::size_t pieces = (stored.size() + chunk - 1) / chunk;
    std::uint32_t next = 0;
    for (std::size_t i = pieces; i-- > 0;) {
        ByteString row(4, 0);
        put32(row.data(), next);
        const std::size_t begin = i * chunk, end = std::min(stored.size(), begin + chunk);
        row.insert(row.end(), stored.begin() + std::ptrdiff_t(begin), stored.begin() + std::ptrdiff_t(end));
        next = addRow(std::move(row), maps);
    }
    // A length without the single-page flag marks a chain of pieces.
    put32(&reference[0], std::uint32_t(stored.size()));
    put32(&reference[4], next);
    return reference;
}

// On first use for a map, records the free space of each page its free-space map lists that is a
// data page owned by long values; later calls return that record, which addRow and free keep
// current.
std::map<std::uint32_t, std::size_t>& LongValuePages::roomOf(std::size_t maps)
{
    auto [it, fresh] = room_.try_emplace(maps);
    if (fresh)
        for (const std::uint32_t number : usageMapPages(store_, maps_[maps].freeSpaceMap)) {
            try {
                const ByteString image = store_.read(number);
                if (image[0] != std::uint8_t(format::PageType::Data))
                    continue;
                const EditablePage page(image);
                if (page.owner() == kLongValueOwner)
                    it->second[number] = page.freeSpace();
            } catch (const Error&) {
                // a page the map lists wrongly (beyond the file, not a data page): not used
            }
        }
    return it->second;
}

std::uint32_t LongValuePages::addRow(ByteString row, std::optional<std::size_t> maps)
{
    if (maps) {
        auto& room = roomOf(*maps);
        for (auto& [number, free] : room) {
            // The 2 extra bytes are the new row's offset-table entry.
            if (free < row.size() + 2)
                continue;
            EditablePage page(store_.read(number));
            // The recorded space can be stale, or the page can now belong elsewhere; the record is
            // refreshed and the page skipped.
            if (page.owner() != kLongValueOwner || !page.fitsWith(row.size())) {
                free = page.freeSpace();
                continue;
            }
            const std::uint16_t slot = page.add(std::move(row));
            store_.write(number, page.image());
            touched_.emplace(number, maps);
            free = page.freeSpace();
            return format::makePointer(number, slot);
        }
    } else if (auto it = current_.find(-1); it != current_.end()) {
        EditablePage page(store_.read(it->second));
        if (page.fitsWith(row.size())) {
            const std::uint16_t slot = page.add(std::move(row));
            store_.write(it->second, page.image());
            touched_.emplace(it->second, maps);
            return format::makePointer(it->second, slot);
        }
    }
    EditablePage page(store_.pageSize(), kLongValueOwner);
    const std::uint16_t slot = page.add(std::move(row));
    const std::uint32_t fresh = newPage(page.image(), maps);
    if (maps)
        roomOf(*maps)[fresh] = page.freeSpace();
    else
        current_[-1] = fresh;
    return format::makePointer(fresh, slot);
}

// A new page joins the column's usage map only when the column has maps.
std::uint32_t LongValuePages::newPage(const ByteString& image, std::optional<std::size_t> maps)
{
    const std::uint32_t page = store_.allocate(image);
    if (maps)
        addToUsageMap(store_, maps_[*maps].usageMap, page);
    touched_[page] = maps;
    return page;
}

void LongValuePages::free(const LongValueRef& ref, std::optional<std::size_t> maps)
{
    std::uint32_t pointer = ref.pointer;
    // The guard caps the walk at 2^20 pieces, so a chain that loops cannot run forever.
    for (int guard = 0; pointer != 0 && guard < 1 << 20; ++guard) {
        const std::uint32_t number = format::pointerPage(pointer);
        const std::uint16_t row = format::pointerRow(pointer);
        EditablePage page(store_.read(number));
        if (row >= page.rowCount() || page.owner() != kLongValueOwner)
            return;  // a damaged reference: leave what it points at alone
        // Copied before removal, because the next piece's pointer is read from it afterwards.
        const ByteString bytes = page.row(row).bytes;
        page.remove(row);
        page.row(row).flags = kDeletedFlags;
        bool empty = true;
        for (std::size_t r = 0; r < page.rowCount(); ++r)
            empty &= (page.row(r).flags & format::RowDeletedFlag) != 0;
        // A page whose rows are all deleted is replaced by a new empty page, which reclaims every
        // slot at once.
        if (empty)
            page = EditablePage(store_.pageSize(), kLongValueOwner);  // no pointer names a freed value's row
        store_.write(number, page.image());
        // emplace keeps the maps first recorded for the page.
        touched_.emplace(number, maps);
        if (maps)
            roomOf(*maps)[number] = page.freeSpace();
        if (ref.singlePage || bytes.size() < 4)
            return;
        pointer = detail::le32(bytes.data());
    }
}

// Sets a page's free-space bit when at least kUsefulFreeSpace bytes remain and clears it
// otherwise; pages with no maps are skipped. Clearing the set makes a later call start afresh.
void LongValuePages::finish()
{
    for (const auto& [number, maps] : touched_) {
        if (!maps)
            continue;
        EditablePage page(store_.read(number));
        setInUsageMap(store_, maps_[*maps].freeSpaceMap, number, page.freeSpace() >= kUsefulFreeSpace);
    }
    touched_.clear();
}

}  // namespace jet::write
