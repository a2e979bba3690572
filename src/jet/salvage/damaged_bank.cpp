#include "jet/salvage/damaged_bank.h"

#include <algorithm>
#include <set>

#include "jet/byte_order.h"
#include "jet/data_page.h"
#include "jet/database_state.h"
#include "jet/header_reader.h"
#include "jet/messages.h"
#include "jet/row_decoder.h"
#include "jet/table_definition_reader.h"
#include "jet/table_reader_state.h"
#include "jet/usage_map_reader.h"

namespace jet {
namespace {

constexpr std::uint32_t kLongValueOwner = 0x4c41564c;  // "LVAL" in a long-value page's owner field
constexpr std::uint32_t kVersionOffset = 0x14;

template <typename T>
std::optional<T> integerIn(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return T(*i);
    return std::nullopt;
}

// A header that reading could not make sense of: the version byte decides the page size, as it does
// for a sound file, and the rest keeps its defaults.
FileHeader guessedHeader(std::span<const std::uint8_t> bytes) {
    FileHeader header;
    header.versionByte = bytes.size() > kVersionOffset ? bytes[kVersionOffset] : 1;
    header.version = header.versionByte == 0 ? 3 : 4;
    header.pageSize = header.version == 3 ? 2048 : 4096;
    return header;
}

}  // namespace

DamagedBank::DamagedBank(const std::filesystem::path& file) : db_(std::make_shared<detail::DatabaseState>(file, Pager::open(file, Pager::Access::Read))) {
    const auto bytes = db_->image.bytes();
    const FileHeader guess = guessedHeader(bytes);
    if (bytes.size() < guess.pageSize) detail::throwFileError(file, "太短，连一页都不完整");
    const auto wholePages = bytes.first(bytes.size() / guess.pageSize * guess.pageSize);
    try {
        db_->header = detail::readFileHeader(wholePages, file);
    } catch (const Error& e) {
        db_->header = guess;
        db_->header.pageCount = std::uint32_t(wholePages.size() / guess.pageSize);
        note(0, std::nullopt, {}, std::string("文件头：") + e.what());
    }
    if (db_->header.databaseKey != 0) detail::throwFileError(file, "已加密，无法抢救");
    db_->layout = &format::layoutFor(db_->header.version);
    if (bytes.size() != wholePages.size())
        note(db_->header.pageCount, std::nullopt, {},
             "文件在第 " + std::to_string(db_->header.pageCount) + " 页中间被截断，这一页不完整");
    classifyPages();
    findTables();
}

DamagedBank::~DamagedBank() = default;

const std::filesystem::path& DamagedBank::path() const { return db_->path(); }
const FileHeader& DamagedBank::header() const { return db_->header; }

const SalvageTable* DamagedBank::findTable(std::string_view name) const {
    for (const auto& table : tables_)
        if (sameName(table.name, name)) return &table;
    return nullptr;
}

void DamagedBank::note(std::uint32_t page, std::optional<std::uint16_t> row, std::string table, std::string what) {
    problems_.push_back({page, row, std::move(table), std::move(what)});
}

// One pass over every page: data pages by the table that owns them, and the first pages of table
// definitions (those no other definition page continues into).
void DamagedBank::classifyPages() {
    const format::Layout& layout = *db_->layout;
    std::set<std::uint32_t> continued;
    std::vector<std::uint32_t> definitions;
    for (std::uint32_t number = 1; number < db_->header.pageCount; ++number) {
        const auto page = db_->page(number);
        if (page[0] == std::uint8_t(format::PageType::Data)) {
            const std::uint32_t owner = detail::le32(page.data() + layout.dataOwner);
            if (owner != kLongValueOwner) dataPagesByOwner_[owner].push_back(number);
        } else if (page[0] == std::uint8_t(format::PageType::TableDefinition)) {
            definitions.push_back(number);
            if (const std::uint32_t next = detail::le32(page.data() + layout.tdefNextPage)) continued.insert(next);
        }
    }
    for (std::uint32_t page : definitions)
        if (!continued.contains(page)) definitionPages_.push_back(page);
}

void DamagedBank::findTables() {
    std::vector<std::uint32_t> known;  // definition pages the catalog names, system tables included
    bool catalogWhole = false;
    try {
        const TableDef catalog = detail::readTableDefinitionAlone(*db_, format::CatalogPage, "MSysObjects");
        const int id = catalog.columnIndex("Id"), name = catalog.columnIndex("Name");
        const int type = catalog.columnIndex("Type"), flags = catalog.columnIndex("Flags");
        if (id < 0 || name < 0 || type < 0) db_->corrupt("系统表 MSysObjects 缺少必需的列");
        std::vector<CatalogEntry> entries;
        const std::size_t problemsBefore = problems_.size();
        scanRows(catalog, "MSysObjects", [&](const std::vector<Value>& row, RowId) {
            CatalogEntry entry;
            if (const auto* s = std::get_if<std::string>(&row[std::size_t(name)])) entry.name = *s;
            entry.id = integerIn<std::int32_t>(row[std::size_t(id)]).value_or(0);
            entry.type = integerIn<std::int16_t>(row[std::size_t(type)]).value_or(0);
            if (flags >= 0) entry.flags = integerIn<std::uint32_t>(row[std::size_t(flags)]).value_or(0);
            entries.push_back(std::move(entry));
        });
        catalogWhole = problems_.size() == problemsBefore;
        for (const CatalogEntry& entry : entries) {
            if (entry.type != 1) continue;
            const std::uint32_t page = std::uint32_t(entry.id) & 0x00ffffff;
            known.push_back(page);
            if (!entry.isUserTable()) continue;
            try {
                tables_.push_back({entry.name, detail::readTableDefinitionAlone(*db_, page, entry.name), true});
            } catch (const std::exception& e) {
                note(page, std::nullopt, entry.name, e.what());
            }
        }
    } catch (const std::exception& e) {
        note(format::CatalogPage, std::nullopt, "MSysObjects", e.what());
    }
    // Where the catalog lost rows, a table may still be there without its entry.
    if (!catalogWhole) findTablesByDefinition(known);
}

void DamagedBank::findTablesByDefinition(const std::vector<std::uint32_t>& knownDefinitions) {
    for (std::uint32_t page : definitionPages_) {
        if (page == format::CatalogPage ||
            std::find(knownDefinitions.begin(), knownDefinitions.end(), page) != knownDefinitions.end())
            continue;
        try {
            TableDef definition = detail::readTableDefinitionAlone(*db_, page, {});
            if (definition.tableType != format::TableTypeUser) continue;
            // A bank's question table is recognised by its columns; other tables by their page.
            const bool questions = !findTable("tiku") && definition.findColumn("题目") && definition.findColumn("ID");
            std::string name = questions ? "tiku" : "第" + std::to_string(page) + "页的表";
            definition.name = name;
            note(page, std::nullopt, name, "目录中没有这张表的条目，按它的定义页找到");
            tables_.push_back({std::move(name), std::move(definition), false});
        } catch (const std::exception&) {
            // not a definition that can be read: nothing to salvage from it
        }
    }
}

std::uint64_t DamagedBank::readRows(const SalvageTable& table,
                                    const std::function<void(const std::vector<Value>&, RowId)>& onRow) {
    return scanRows(table.definition, table.name, onRow);
}

std::uint64_t DamagedBank::scanRows(const TableDef& definition, const std::string& name,
                                    const std::function<void(const std::vector<Value>&, RowId)>& onRow) {
    static const std::vector<std::uint32_t> none;
    const auto found = dataPagesByOwner_.find(definition.definitionPage);
    const std::vector<std::uint32_t>& pages = found == dataPagesByOwner_.end() ? none : found->second;

    // Pages the table's own map lists that are no data pages any more were damaged: their rows are lost.
    try {
        for (std::uint32_t page : detail::readUsageMap(*db_, definition.usageMap))
            if (db_->page(page)[0] != std::uint8_t(format::PageType::Data))
                note(page, std::nullopt, name, "表的页面映射列出这一页，但它已不是数据页");
    } catch (const std::exception& e) {
        note(definition.definitionPage, std::nullopt, name, std::string("表的页面映射无法读取（数据页按其所属表找到）：") + e.what());
    }

    detail::RowDecoder decoder(*db_, definition);
    std::vector<Value> values;
    std::uint64_t rows = 0;
    // The row's own damage is noted here; what onRow throws goes to the caller.
    auto readRow = [&](const detail::DataPage& page, std::uint16_t r) {
        try {
            std::uint32_t storedOn = 0;
            const auto bytes = detail::liveRowBytes(*db_, page, page.slot(r), storedOn);
            if (!bytes) return false;
            decoder.decode(*bytes, storedOn, values);
            return true;
        } catch (const std::exception& e) {
            note(page.number(), r, name, e.what());
            return false;
        }
    };
    for (std::uint32_t number : pages) {
        std::optional<detail::DataPage> page;
        try {
            page.emplace(*db_, number);
        } catch (const std::exception& e) {
            note(number, std::nullopt, name, e.what());
            continue;
        }
        for (std::uint16_t r = 0; r < page->rowCount(); ++r) {
            if (!readRow(*page, r)) continue;
            onRow(values, RowId{number, r});
            ++rows;
        }
    }
    return rows;
}

}  // namespace jet
