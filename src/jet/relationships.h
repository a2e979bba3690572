#pragma once
// The relationships between tables that MSysRelationships keeps: which columns of one table point at
// which columns of another, and what Access does about it (enforce, cascade updates and deletes).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

class Database;

// The grbit of a relationship (DAO's RelationAttributeEnum).
namespace relationship_flags {
inline constexpr std::uint32_t OneToOne = 0x00000001;
inline constexpr std::uint32_t NotEnforced = 0x00000002;
inline constexpr std::uint32_t Inherited = 0x00000004;  // between linked tables of another file
inline constexpr std::uint32_t CascadeUpdates = 0x00000100;
inline constexpr std::uint32_t CascadeDeletes = 0x00001000;
inline constexpr std::uint32_t CascadeNullOnDelete = 0x00002000;
}  // namespace relationship_flags

struct Relationship {
    std::string name;
    std::uint32_t flags = 0;
    std::string table;                        // whose rows point (the foreign key)
    std::vector<std::string> columns;         // in key order
    std::string referencedTable;              // whose rows are pointed at
    std::vector<std::string> referencedColumns;

    bool enforced() const { return !(flags & relationship_flags::NotEnforced); }
    bool cascadesUpdates() const { return flags & relationship_flags::CascadeUpdates; }
    bool cascadesDeletes() const { return flags & relationship_flags::CascadeDeletes; }
    bool nullsOnDelete() const { return flags & relationship_flags::CascadeNullOnDelete; }
};

// Every relationship of the file, one per name, columns in key order; none when the file has no
// MSysRelationships. Throws jet::Error when the table cannot be read or a relationship's rows disagree.
std::vector<Relationship> readRelationships(const Database& db);

}  // namespace jet
