#include "jet/relationships.h"

#include <algorithm>
#include <map>

#include "jet/database.h"
#include "jet/error.h"

namespace jet {
namespace {

std::string textAt(const std::vector<Value>& row, int column) {
    if (column < 0) return {};
    const auto* text = std::get_if<std::string>(&row[std::size_t(column)]);
    return text ? *text : std::string();
}

std::int64_t numberAt(const std::vector<Value>& row, int column) {
    if (column < 0) return 0;
    const auto* number = std::get_if<std::int64_t>(&row[std::size_t(column)]);
    return number ? *number : 0;
}

}  // namespace

std::vector<Relationship> readRelationships(const Database& db) {
    if (!db.hasTable("MSysRelationships")) return {};
    const TableDef& def = db.table("MSysRelationships");
    const int name = def.columnIndex("szRelationship");
    const int grbit = def.columnIndex("grbit");
    const int position = def.columnIndex("icolumn");
    const int object = def.columnIndex("szObject");
    const int column = def.columnIndex("szColumn");
    const int referencedObject = def.columnIndex("szReferencedObject");
    const int referencedColumn = def.columnIndex("szReferencedColumn");
    if (name < 0 || object < 0 || column < 0 || referencedObject < 0 || referencedColumn < 0)
        throw Error("系统表 MSysRelationships 缺少必需的列");

    struct Pair {
        std::int64_t position;
        std::string column, referencedColumn;
    };
    std::vector<Relationship> result;
    std::map<std::string, std::pair<std::size_t, std::vector<Pair>>> byName;
    TableReader reader = db.read(def);
    std::vector<Value> row;
    while (reader.next(row)) {
        const std::string key = textAt(row, name);
        auto [at, fresh] = byName.try_emplace(key, result.size(), std::vector<Pair>{});
        if (fresh) {
            Relationship r;
            r.name = key;
            r.flags = std::uint32_t(numberAt(row, grbit));
            r.table = textAt(row, object);
            r.referencedTable = textAt(row, referencedObject);
            result.push_back(std::move(r));
        }
        Relationship& r = result[at->second.first];
        if (!sameName(r.table, textAt(row, object)) || !sameName(r.referencedTable, textAt(row, referencedObject)))
            throw Error("关系“" + key + "”的各行指向不同的表");
        at->second.second.push_back({numberAt(row, position), textAt(row, column), textAt(row, referencedColumn)});
    }
    for (auto& [key, entry] : byName) {
        auto& pairs = entry.second;
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.position < b.position; });
        Relationship& r = result[entry.first];
        for (const Pair& p : pairs) {
            r.columns.push_back(p.column);
            r.referencedColumns.push_back(p.referencedColumn);
        }
    }
    return result;
}

}  // namespace jet
