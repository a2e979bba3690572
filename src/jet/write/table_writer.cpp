#include "jet/write/table_writer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "jet/byte_order.h"
#include "jet/error.h"
#include "jet/format.h"
#include "jet/messages.h"
#include "jet/write/column_rules.h"
#include "jet/write/editable_page.h"
#include "jet/write/index_tree.h"
#include "jet/write/long_value_pages.h"
#include "jet/write/page_store.h"
#include "jet/write/referential_integrity.h"
#include "jet/write/row_encoding.h"

namespace jet {
namespace {

using ByteString = std::vector<std::uint8_t>;
using write::EditablePage;
using write::PageStore;

const format::Layout& layout = format::Jet4Layout;
constexpr std::uint16_t kDeletedFlags = format::RowDeletedFlag | format::RowLookupFlag;  // as Jet marks deleted rows

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

ByteString le32Bytes(std::uint32_t v)
{
    ByteString b(4);
    put32(b.data(), v);
    return b;
}

bool canChangeRows(const Database& db, const TableDef& table, std::string* why);

// The file being changed: the pager with its write lock, the file as it is now, the pages being
// changed, and the relationships every table the change reaches keeps.
struct FileChange {
    FileChange(const std::filesystem::path& bank, os::FileSystem& fileSystem, const WriteStepObserver& observer)
        : pager(Pager::open(bank, Pager::Access::Write, fileSystem))
    {
        db = Database::open(pager);
        change = std::make_unique<PageTransaction>(*pager, db->header().pageSize, observer);
        store = std::make_unique<PageStore>(*change);
        integrity = std::make_unique<write::ReferentialIntegrity>(*db);
    }

    std::shared_ptr<Pager> pager;
    std::unique_ptr<Database> db;
    std::unique_ptr<PageTransaction> change;
    std::unique_ptr<PageStore> store;
    std::unique_ptr<write::ReferentialIntegrity> integrity;
};

// One table's part of a change.
struct Session {
    Session(FileChange& file, std::string_view tableName, write::RowCascade& cascade)
        : db(file.db.get()), store(file.store.get()), integrity(file.integrity.get()), cascade(&cascade)
    {
        table = db->table(tableName);
        std::string why;
        if (!canChangeRows(*db, table, &why))
            detail::throwFileError(db->path(), "不能修改表“" + table.name + "”：" + why);
        rules = ColumnRules::read(*db, table);
        longValues = std::make_unique<write::LongValuePages>(*store, table);
    }

    // Each row is changed at most once in a change (cascades included): it is checked against the
    // file as it was before the change.
    void touch(RowId where)
    {
        if (!touched.insert({where.page, where.row}).second)
            throw Error("表“" + table.name + "”的同一行在这次更改中（经由关系的级联）要改两次，本程序不能这样做，没有保存");
    }

    Database* db;
    PageStore* store;
    const write::ReferentialIntegrity* integrity;
    write::RowCascade* cascade;
    TableDef table;
    ColumnRules rules;
    std::unique_ptr<write::LongValuePages> longValues;
    int rowDelta = 0;
    std::optional<std::uint32_t> lastAutoNumber;  // the number the definition will keep as the last one given
    std::set<std::pair<std::uint32_t, std::uint16_t>> touched;
    // The table's data pages with room for rows and how much, as its free-space map lists them; read
    // when a row first needs a place.
    std::optional<std::map<std::uint32_t, std::size_t>> roomyPages;
};

// The fewest free bytes for which a data page is listed in the table's free-space map.
constexpr std::size_t kUsefulRoom = 64;

std::map<std::uint32_t, std::size_t>& roomyPages(Session& s)
{
    if (!s.roomyPages) {
        s.roomyPages.emplace();
        if (s.table.freeSpaceMap != 0)
            for (const std::uint32_t number : write::usageMapPages(*s.store, s.table.freeSpaceMap)) {
                const ByteString image = s.store->read(number);
                if (image.empty() || image[0] != std::uint8_t(format::PageType::Data))
                    continue;
                const EditablePage page(image);
                if (page.owner() == s.table.definitionPage)
                    (*s.roomyPages)[number] = page.freeSpace();
            }
    }
    return *s.roomyPages;
}

// A data page of the table that now has `room` free bytes: listed in the free-space map when it is
// worth it, so that later rows take that room (as Jet does).
void noteRoom(Session& s, std::uint32_t number, std::size_t room)
{
    auto& roomy = roomyPages(s);
    if (room < kUsefulRoom) {
        roomy.erase(number);
        return;
    }
    if (!roomy.count(number))
        write::setInUsageMap(*s.store, s.table.freeSpaceMap, number, true);
    roomy[number] = room;
}

// Where a row's bytes live: its own slot, or the slot it moved to.
struct RowPlace {
    RowId home;
    RowId stored;
    bool moved() const { return !(home == stored); }
};

RowPlace locate(PageStore& store, RowId where)
{
    EditablePage page(store.read(where.page));
    if (where.row >= page.rowCount() || page.row(where.row).flags & format::RowDeletedFlag)
        throw Error("该行已被其他程序删除");
    RowPlace place{where, where};
    const auto& row = page.row(where.row);
    if (row.flags & format::RowLookupFlag) {
        if (row.bytes.size() < 4)
            throw Error("第 " + std::to_string(where.page) + " 页的移动行指针已损坏");
        const std::uint32_t pointer = detail::le32(row.bytes.data());
        place.stored = RowId{format::pointerPage(pointer), format::pointerRow(pointer)};
    }
    return place;
}

ByteString rowBytes(PageStore& store, RowId id)
{
    EditablePage page(store.read(id.page));
    if (id.row >= page.rowCount())
        throw Error("第 " + std::to_string(id.page) + " 页没有第 " + std::to_string(id.row) + " 行");
    return page.row(id.row).bytes;
}

void setRow(PageStore& store, RowId id, ByteString bytes, std::uint16_t flags)
{
    EditablePage page(store.read(id.page));
    page.row(id.row).bytes = std::move(bytes);
    page.row(id.row).flags = flags;
    store.write(id.page, page.image());
}

void deleteRowAt(Session& s, RowId id)
{
    EditablePage page(s.store->read(id.page));
    page.remove(id.row);
    page.row(id.row).flags = kDeletedFlags;
    s.store->write(id.page, page.image());
    if (page.owner() == s.table.definitionPage)
        noteRoom(s, id.page, page.freeSpace());
}

// A place for a row: room that rows moved or deleted left on the table's pages (its free-space map),
// else its last data page, else a new one.
RowId placeRow(Session& s, ByteString bytes, std::uint16_t flags)
{
    PageStore& store = *s.store;
    for (auto& [number, room] : roomyPages(s)) {
        if (room < bytes.size() + 2)
            continue;
        EditablePage page(store.read(number));
        if (page.owner() != s.table.definitionPage || !page.fitsWith(bytes.size()))
            continue;
        const std::uint16_t row = page.add(std::move(bytes), flags);
        store.write(number, page.image());
        const RowId where{number, row};
        noteRoom(s, number, page.freeSpace());
        return where;
    }
    if (!s.table.dataPages.empty()) {
        const std::uint32_t last = s.table.dataPages.back();
        const ByteString image = store.read(last);
        if (image[0] == std::uint8_t(format::PageType::Data)) {
            EditablePage page(image);
            if (page.owner() == s.table.definitionPage && page.fitsWith(bytes.size())) {
                const std::uint16_t number = page.add(std::move(bytes), flags);
                store.write(last, page.image());
                return RowId{last, number};
            }
        }
    }
    EditablePage page(store.pageSize(), s.table.definitionPage);
    const std::uint16_t number = page.add(std::move(bytes), flags);
    const std::uint32_t fresh = store.allocate(page.image());
    write::addToUsageMap(store, s.table.usageMap, fresh);
    write::addToUsageMap(store, s.table.freeSpaceMap, fresh);
    roomyPages(s)[fresh] = page.freeSpace();
    s.table.dataPages.push_back(fresh);
    return RowId{fresh, number};
}

std::vector<Value> currentRow(Session& s, RowId where)
{
    std::vector<Value> row;
    if (!s.db->readRow(s.table, where, row))
        throw Error("该行已被其他程序删除");
    return row;
}

void checkUnchanged(Session& s, RowId where, const std::vector<Value>& expected)
{
    if (currentRow(s, where) != expected)
        throw Error("该行已被其他程序修改，为免覆盖别人的修改，本次没有保存");
}

void adjustDefinition(Session& s, int rowDelta, std::optional<std::uint32_t> lastAutoNumber)
{
    ByteString page = s.store->read(s.table.definitionPage);
    const std::uint32_t rows = detail::le32(page.data() + layout.tdefRowCount);
    put32(&page[layout.tdefRowCount], std::uint32_t(std::max<std::int64_t>(0, std::int64_t(rows) + rowDelta)));
    if (lastAutoNumber)
        put32(&page[layout.tdefAutoNumber], *lastAutoNumber);
    s.store->write(s.table.definitionPage, std::move(page));
}

std::uint32_t pointerOf(RowId id) { return format::makePointer(id.page, id.row); }

// What Jet refuses of a row's new key: Null in a primary key or required index, and a value that a
// unique index already holds for another row (several Nulls may share a unique index). Checked before
// any page changes. The key the row's entry gets; nothing when the index leaves the row out.
std::optional<std::vector<std::uint8_t>> acceptableKey(PageStore& store, const TableDef& table, const IndexDef& index,
                                                       const std::vector<Value>& row, std::optional<std::uint32_t> ownPointer)
{
    bool hasNull = false;
    for (const IndexColumn& ic : index.columns)
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].number == ic.columnNumber && isNull(row[c]))
                hasNull = true;
    if (hasNull && index.required)
        throw Error("索引或主关键字“" + index.name + "”不能包含空（Null）值");
    if (write::leftOutOfIndex(table, index, row))
        return std::nullopt;
    auto key = write::requireIndexKey(table, index, row);
    if (hasNull || !index.unique)
        return key;
    for (const std::uint32_t pointer : write::IndexTree(store, table, index).rowsWithKey(key)) {
        if (ownPointer && pointer == *ownPointer)
            continue;
        throw Error("索引“" + index.name + "”中已有这个值：表“" + table.name +
                    "”的更改会在索引、主关键字或关系中造成重复的值，没有保存");
    }
    return key;
}

// The key of a row's present entry: nothing inside when the writer cannot make it (the entry is then
// found by its row pointer); nothing at all when the index leaves the row out.
std::optional<std::optional<std::vector<std::uint8_t>>> presentKey(const TableDef& table, const IndexDef& index,
                                                                   const std::vector<Value>& row)
{
    if (write::leftOutOfIndex(table, index, row))
        return std::nullopt;
    return write::indexKey(table, index, row);
}

// A row's entry leaves its index: sought by its key, or, when the key cannot be made (text the writer
// cannot weigh, in a row Access wrote), by the row pointer along the whole index.
void removeEntry(write::IndexTree& tree, const std::optional<std::vector<std::uint8_t>>& key, std::uint32_t pointer)
{
    if (key)
        tree.remove(*key, pointer);
    else
        tree.removeRow(pointer);
}

void updateRow(Session& s, RowId where, const std::vector<Value>& expected, const std::vector<Value>& values)
{
    s.touch(where);
    checkUnchanged(s, where, expected);
    s.rules.check(s.table, values, &expected);
    PageStore& store = *s.store;
    // The new keys are made and checked first; the old ones need not be made (an entry whose key the
    // writer cannot make is found by the row alone).
    std::vector<std::pair<const IndexDef*, std::optional<std::vector<std::uint8_t>>>> newKeys;
    for (const IndexDef* index : s.table.physicalIndexes())
        if (!write::sameIndexedValues(s.table, *index, expected, values))  // else its entry stays as it is
            newKeys.emplace_back(index, acceptableKey(store, s.table, *index, values, pointerOf(where)));
    const RowPlace place = locate(store, where);
    s.longValues->freeValuesOf(rowBytes(store, place.stored));
    ByteString encoded = s.longValues->encode(values);

    EditablePage page(store.read(place.stored.page));
    auto& slot = page.row(place.stored.row);
    slot.bytes = encoded;
    if (page.fits()) {
        store.write(place.stored.page, page.image());
    } else {
        // Too long for its page: the row moves, its home slot keeps a pointer to where it went (as Jet
        // does, the new place is marked deleted so that scans reach the row only through the pointer).
        // A row that had moved already leaves its last place.
        if (place.moved())
            deleteRowAt(s, place.stored);
        const RowId target = placeRow(s, std::move(encoded), format::RowDeletedFlag);
        setRow(store, place.home, le32Bytes(pointerOf(target)), format::RowLookupFlag);
    }
    for (const auto& [index, newKey] : newKeys) {
        const auto oldKey = presentKey(s.table, *index, expected);
        if (oldKey && newKey && *oldKey == *newKey)
            continue;
        write::IndexTree tree(store, s.table, *index);
        if (oldKey)
            removeEntry(tree, *oldKey, pointerOf(where));
        if (newKey)
            tree.insert(*newKey, pointerOf(where));
    }
    s.integrity->afterUpdate(store, s.table, expected, values, *s.cascade);
}

void removeRow(Session& s, RowId where, const std::vector<Value>& expected)
{
    s.touch(where);
    checkUnchanged(s, where, expected);
    PageStore& store = *s.store;
    const RowPlace place = locate(store, where);
    s.longValues->freeValuesOf(rowBytes(store, place.stored));
    if (place.moved())
        deleteRowAt(s, place.stored);
    deleteRowAt(s, place.home);
    for (const IndexDef* index : s.table.physicalIndexes()) {
        if (const auto key = presentKey(s.table, *index, expected)) {
            write::IndexTree tree(store, s.table, *index);
            removeEntry(tree, *key, pointerOf(where));
        }
    }
    --s.rowDelta;
    s.integrity->afterRemove(store, s.table, expected, *s.cascade);
}

// lastAutoNumber: the number the definition will keep as the last one given, carried over a batch.
RowId insertRow(Session& s, std::vector<Value>& values, std::optional<std::uint32_t>& lastAutoNumber)
{
    if (values.size() != s.table.columns.size())
        throw Error("内部错误：行的值个数与表“" + s.table.name + "”的列数不符");
    for (std::size_t i = 0; i < s.table.columns.size(); ++i) {
        const ColumnDef& c = s.table.columns[i];
        if (c.autoNumber && c.type == ColumnType::Long && isNull(values[i])) {
            if (s.table.nextAutoNumber >= 0x7fffffffu)
                throw Error("表“" + s.table.name + "”的自动编号已用尽");
            lastAutoNumber = s.table.nextAutoNumber + 1;  // the definition keeps the last number given
            values[i] = std::int64_t(*lastAutoNumber);
        } else if (c.autoNumber && c.type == ColumnType::Long) {
            // A number given beyond the last one moves the counter on, as Jet does, so that the numbers
            // given later never repeat it.
            const auto* given = std::get_if<std::int64_t>(&values[i]);
            if (given && *given > std::int64_t(s.table.nextAutoNumber) && *given <= 0x7fffffff)
                lastAutoNumber = std::uint32_t(*given);
        }
    }
    if (lastAutoNumber)
        s.table.nextAutoNumber = *lastAutoNumber;
    s.rules.check(s.table, values);
    PageStore& store = *s.store;
    std::vector<std::pair<const IndexDef*, std::vector<std::uint8_t>>> keys;
    for (const IndexDef* index : s.table.physicalIndexes())
        if (auto key = acceptableKey(store, s.table, *index, values, std::nullopt))
            keys.emplace_back(index, std::move(*key));
    ByteString encoded = s.longValues->encode(values);
    const RowId where = placeRow(s, std::move(encoded), 0);
    for (const auto& [index, key] : keys) {
        write::IndexTree tree(store, s.table, *index);
        tree.insert(key, pointerOf(where));
    }
    s.touch(where);
    ++s.rowDelta;
    s.integrity->afterInsert(store, s.table, values);
    return where;
}

// What the table itself allows: a user table whose rows, indexes and column rules the writer keeps.
std::string tableProblem(const Database& db, const TableDef& table)
{
    if (table.tableType != format::TableTypeUser)
        return "这是系统表";
    std::string reason;
    if (!write::canEncodeRows(table, &reason))
        return reason;
    for (const IndexDef& index : table.indexes)
        if (!write::canMaintainIndex(table, index))
            return "索引“" + index.name + "”的键无法保持准确";
    return ColumnRules::read(db, table).unsupported();
}

// What the file and the table allow, the lock aside (a writer holding the lock asks too): the table,
// its relationships, and every table a change of it may cascade into.
bool canChangeRows(const Database& db, const TableDef& table, std::string* why)
{
    auto no = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (db.header().version != 4 || db.header().pageSize != layout.pageSize)
        return no("只能修改 Access 2000 及以后格式（Jet 4）的文件");
    if (db.header().databaseKey != 0)
        return no("文件已加密");
    try {
        const write::ReferentialIntegrity integrity(db);
        std::vector<std::string> pending{table.name};
        std::vector<std::string> seen;
        while (!pending.empty()) {
            const TableDef& t = db.table(pending.back());
            pending.pop_back();
            if (std::any_of(seen.begin(), seen.end(), [&](const std::string& n) { return sameName(n, t.name); }))
                continue;
            seen.push_back(t.name);
            std::string reason = tableProblem(db, t);
            if (reason.empty())
                reason = integrity.unsupported(t);
            if (!reason.empty())
                return no(&t == &table || sameName(t.name, table.name) ? reason
                                                                        : "更改会经由关系级联到表“" + t.name + "”，而它不能修改：" + reason);
            for (const std::string& target : integrity.cascadeTargets(t))
                pending.push_back(target);
        }
    } catch (const Error& e) {
        return no(e.what());
    }
    return true;
}

// Every table a change reaches: the one it names, and those its relationships cascade into.
struct Change final : write::RowCascade {
    Change(const std::filesystem::path& bank, os::FileSystem& fileSystem, const WriteStepObserver& observer)
        : file(bank, fileSystem, observer)
    {
    }

    Session& session(std::string_view name)
    {
        for (auto& s : sessions)
            if (sameName(s->table.name, name))
                return *s;
        sessions.push_back(std::make_unique<Session>(file, name, *this));
        return *sessions.back();
    }

    void update(std::string_view table, RowId where, const std::vector<Value>& before,
                const std::vector<Value>& after) override
    {
        updateRow(session(table), where, before, after);
    }
    void remove(std::string_view table, RowId where, const std::vector<Value>& before) override
    {
        removeRow(session(table), where, before);
    }

    // Row counts, AutoNumber counters and long-value maps of every table reached, then one commit.
    // Returns the names of the tables changed.
    std::vector<std::string> commit()
    {
        std::vector<std::string> changed;
        for (auto& s : sessions) {
            if (s->rowDelta != 0 || s->lastAutoNumber)
                adjustDefinition(*s, s->rowDelta, s->lastAutoNumber);
            s->longValues->finish();
            changed.push_back(s->table.name);
        }
        file.change->commit();
        return changed;
    }

    FileChange file;
    std::vector<std::unique_ptr<Session>> sessions;
};

}  // namespace

TableWriter::TableWriter(std::filesystem::path bank, WriteStepObserver observer, os::FileSystem& fileSystem)
    : bank_(std::move(bank)), observer_(std::move(observer)), fileSystem_(fileSystem)
{
}

bool TableWriter::canWrite(const Database& db, const TableDef& table, std::string* why)
{
    if (!canChangeRows(db, table, why))
        return false;
    // A bank another program is writing now can still be changed: the change waits for its lock when
    // it is made, and only then refuses if the other writer does not finish.
    switch (Pager::writeAccess(db.path())) {
    case Pager::WriteAccess::Writable:
    case Pager::WriteAccess::Busy: return true;
    case Pager::WriteAccess::ReadOnly:
        if (why)
            *why = "文件是只读的（没有写入它的权限）";
        return false;
    }
    return false;
}

void TableWriter::update(std::string_view tableName, RowId where, const std::vector<Value>& expected,
                         const std::vector<Value>& values)
{
    std::vector<RowChange> changes{{RowChange::Kind::Update, where, expected, values}};
    apply(tableName, changes);
}

void TableWriter::remove(std::string_view tableName, RowId where, const std::vector<Value>& expected)
{
    std::vector<RowChange> changes{{RowChange::Kind::Remove, where, expected, {}}};
    apply(tableName, changes);
}

RowId TableWriter::insert(std::string_view tableName, std::vector<Value>& values)
{
    std::vector<RowChange> changes{{RowChange::Kind::Insert, {}, {}, values}};
    apply(tableName, changes);
    values = std::move(changes.front().values);
    return changes.front().where;
}

std::vector<std::string> TableWriter::apply(std::string_view tableName, std::vector<RowChange>& changes)
{
    if (changes.empty())
        return {};
    Change change(bank_, fileSystem_, observer_);
    Session& s = change.session(tableName);
    // Each row is checked against the file as it was before the batch, so none may be named twice.
    std::set<std::pair<std::uint32_t, std::uint16_t>> named;
    for (const RowChange& c : changes)
        if (c.kind != RowChange::Kind::Insert && !named.insert({c.where.page, c.where.row}).second)
            throw Error("内部错误：同一次更改两次指定了同一行");
    for (RowChange& c : changes) {
        switch (c.kind) {
        case RowChange::Kind::Update: updateRow(s, c.where, c.expected, c.values); break;
        case RowChange::Kind::Remove: removeRow(s, c.where, c.expected); break;
        case RowChange::Kind::Insert: c.where = insertRow(s, c.values, s.lastAutoNumber); break;
        }
    }
    return change.commit();
}

}  // namespace jet
