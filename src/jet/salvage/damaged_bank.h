#pragma once
// What can still be read of a damaged Access file. Nothing is taken on trust: the header may be
// broken or the file cut short, the catalog or a table's page map may be lost. The tables are found
// through the catalog, or by their definition pages where the catalog lost them; their rows are read
// from every data page that names the table as its owner, page by page, row by row. Each page, row,
// long value or definition that cannot be read is noted as a problem and the reading goes on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/schema.h"
#include "jet/value.h"

namespace jet {

namespace detail {
struct DatabaseState;
}

// Something that could not be read: a whole page, or one row of it.
struct SalvageProblem {
    std::uint32_t page = 0;
    std::optional<std::uint16_t> row;  // set when one row of the page was lost, not the page
    std::string table;                 // the table it belongs to, when known
    std::string what;                  // why, in the engine's words
};

struct SalvageTable {
    std::string name;
    TableDef definition;
    bool inCatalog = true;  // false: found by its definition page, the catalog's entry being lost
};

class DamagedBank {
public:
    // Throws jet::Error only when the file cannot be read at all, is shorter than one page, or is
    // encrypted; any other damage becomes a problem.
    explicit DamagedBank(const std::filesystem::path& file);
    ~DamagedBank();
    DamagedBank(const DamagedBank&) = delete;
    DamagedBank& operator=(const DamagedBank&) = delete;

    const std::filesystem::path& path() const;
    const FileHeader& header() const;
    // The user tables found, catalog order first.
    const std::vector<SalvageTable>& tables() const { return tables_; }
    const SalvageTable* findTable(std::string_view name) const;

    // Hands every row of table that can still be read to onRow, in page order, with its place;
    // what cannot be read is added to problems(). Returns the number of rows handed over.
    std::uint64_t readRows(const SalvageTable& table,
                           const std::function<void(const std::vector<Value>&, RowId)>& onRow);

    const std::vector<SalvageProblem>& problems() const { return problems_; }

private:
    void classifyPages();
    void findTables();
    void findTablesByDefinition(const std::vector<std::uint32_t>& knownDefinitions);
    std::uint64_t scanRows(const TableDef& definition, const std::string& name,
                           const std::function<void(const std::vector<Value>&, RowId)>& onRow);
    void note(std::uint32_t page, std::optional<std::uint16_t> row, std::string table, std::string what);

    std::shared_ptr<detail::DatabaseState> db_;
    std::vector<SalvageTable> tables_;
    std::vector<SalvageProblem> problems_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> dataPagesByOwner_;  // ascending pages
    std::vector<std::uint32_t> definitionPages_;                            // first pages only
};

}  // namespace jet
