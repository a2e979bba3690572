#pragma once
// Statements run through the engine on copies of real Access files, and what becomes of the file: a
// refusal leaves it byte for byte as it was; an accepted change is read back by both independent
// readers (mdb-json, mdb-reader) as expected, and every table stays consistent.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/engine_error.h"
#include "interop/json_rows.h"
#include "jet/write/bank_check.h"
#include "support/test_support.h"

namespace rule_writes {

namespace ts = testing_support;
using Rows = std::multiset<std::string>;  // one line per row: the cells joined by "|", Null as "null"

inline std::string connectionString(const std::filesystem::path& bank)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + bank.string() + ";Persist Security Info=False";
}

// Runs a statement through a new connection; the engine's message when it is refused, else empty.
inline std::string run(const std::filesystem::path& bank, const std::string& statement)
{
    ado::Command command;
    command.setConnection(ado::Connection::open(connectionString(bank)));
    command.setText(statement);
    try {
        command.executeChange();
    } catch (const ado::EngineError& e) {
        return e.what();
    }
    return {};
}

inline Rows fromJson(const std::string& out, const std::vector<std::string>& columns)
{
    Rows rows;
    for (const auto& r : interop::parseJsonLines(out)) {
        std::string line;
        for (const auto& c : columns) {
            const auto cell = r.find(c);
            line += (cell == r.end() || cell->second.kind == interop::JsonValue::Kind::Null ? std::string("null")
                                                                                           : cell->second.text) +
                    "|";
        }
        rows.insert(line);
    }
    return rows;
}

// The table as both independent readers read it, where they are installed.
inline void expectReadersSee(const std::filesystem::path& bank, const std::string& table,
                             const std::vector<std::string>& columns, const Rows& expected)
{
    if (ts::haveCommand("mdb-json")) {
        const auto json = ts::runCommand("mdb-json " + ts::shellQuote(bank.string()) + " " + ts::shellQuote(table));
        EXPECT_EQ(json.exitCode, 0);
        EXPECT_EQ(fromJson(json.out, columns), expected) << "mdb-json, table " << table;
    }
    if (ts::haveMdbReader()) {
        const auto script = ts::sourceDir() / "tests/interop/read_with_mdb_reader.mjs";
        const auto out = ts::runCommand("node " + ts::shellQuote(script.string()) + " " + ts::shellQuote(bank.string()) +
                                        " " + ts::shellQuote(table));
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(fromJson(out.out, columns), expected) << "mdb-reader, table " << table;
    }
}

inline void expectConsistent(const std::filesystem::path& bank, const std::vector<std::string>& tables)
{
    for (const auto& table : tables)
        EXPECT_EQ(jet::checkTable(bank, table), std::vector<std::string>{}) << table;
}

}  // namespace rule_writes
