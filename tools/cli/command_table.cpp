/*
 * Holds the tool's command table and the two lookups over it. `entries` is a constant array of
 * `CommandEntry` whose order is the order `toolHelp` lists commands. `commandEntries` hands out
 * the whole array as a span, and `findCommand` looks one entry up by name. Each entry ties a name
 * to its usage text, its argument-count bounds, its help texts, the `run` function declared in
 * commands.h and the options it accepts. Every string is a literal with static storage, so the
 * `string_view`s and spans stay valid for the whole program. A new command needs only its function
 * and one entry here: the help listing and the lookup both iterate this array.
 */
#include <array>

#include "cli/command_entry.h"
#include "commands/commands.h"

namespace tool {
namespace {

// Shared by 'export' and 'sql', the only entries that accept an option. It lives at namespace
// scope so that the span each of those entries stores points at storage lasting the whole program.
// Entries that omit the last field keep the default empty span, and `usageLine` then adds no
// bracketed option.
constexpr std::string_view csvOption[] = {"--csv"};

// The element type and count are deduced from the `CommandEntry` initialisers, so adding an entry
// needs no size change. Fields go in declaration order: name, usage arguments, minimum and maximum
// argument counts, summary, details, run function, options. For example, "schema" has bounds 1 and
// 2, so both FILE and FILE TABLE fall inside them, while "count" has 2 and 2 and needs exactly
// FILE TABLE.
constexpr std::array entries{
    CommandEntry{"new", "FILE", 1, 1, "create a new empty question bank",
                "Creates FILE as a new Access 2000 (Jet 4) bank holding the table tiku with the columns\n"
                "ID (AutoNumber, primary key) and 题目 (Memo) and no rows. An existing FILE is never\n"
                "overwritten.\n",
                runNew},
    CommandEntry{"import", "FILE TEXTFILE", 2, 2, "fill an empty bank with the questions of a text file",
                "Reads TEXTFILE (UTF-8, one question a line; - for standard input) into the table tiku of\n"
                "FILE, which must be a bank made by 'new' that holds no questions yet. Inside a question,\n"
                "\\n stands for a line break (stored as CR LF, as Access stores one) and \\\\ for a backslash;\n"
                "any other backslash is an error. Empty lines are skipped, a line's trailing carriage\n"
                "return and a leading byte-order mark are dropped. A line that is not valid UTF-8 stops the\n"
                "import with its line number and a hint to convert the file (question lists from Windows\n"
                "are usually GBK: iconv -f GBK -t UTF-8 OLD > NEW), and FILE is left as it was: the new\n"
                "file replaces FILE only once it is complete, and an import that fails or is interrupted\n"
                "(Ctrl+C, SIGTERM) leaves nothing behind. A progress bar goes to standard error when that\n"
                "is a terminal.\n"
                "  tessarin-bank import data.mdb questions.txt\n"
                "  iconv -f GBK -t UTF-8 questions-gbk.txt | tessarin-bank import data.mdb -\n",
                runImport},
    CommandEntry{"tables", "FILE", 1, 1, "list the user tables",
                "Prints the names of FILE's user tables, one a line, in catalog order.\n", runTables},
    CommandEntry{"schema", "FILE [TABLE]", 1, 2, "show table definitions",
                "Prints the definition of TABLE, or of every user table, as CREATE TABLE statements with\n"
                "Access's type names, the primary key and the number of rows.\n",
                runSchema},
    CommandEntry{"count", "FILE TABLE", 2, 2, "count the rows of a table",
                "Prints the number of rows of TABLE, counted by reading them.\n", runCount},
    CommandEntry{"export", "FILE TABLE", 2, 2, "print a table as JSON Lines or CSV",
                "Prints every row of TABLE as one JSON object a line, the column names as keys in column\n"
                "order. Text is a string; Byte, Integer, Long, Single, Double, Currency and Decimal are\n"
                "numbers; Yes/No is true or false; Date/Time is \"YYYY-MM-DDTHH:MM:SS\", with \".mmm\" when it\n"
                "has milliseconds; a GUID is \"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}\"; binary and OLE data\n"
                "are base64; Null is null.\n"
                "With --csv it prints CSV as mdb-export does: a header row of the column names, commas,\n"
                "text, dates, GUIDs and binary data in double quotes (a quote inside doubled, line breaks\n"
                "kept inside the quotes), numbers bare, Yes/No as 1 or 0, Null as an empty field.\n",
                runExport, csvOption},
    CommandEntry{"sql", "FILE STATEMENT", 2, 2, "run one statement through the engine",
                "Runs STATEMENT against FILE through the program's database engine. A SELECT prints its\n"
                "result as JSON Lines, like 'export'. UPDATE t SET c = expr [, ...] [WHERE ...],\n"
                "DELETE FROM t [WHERE ...] and INSERT INTO t [(c, ...)] VALUES (...) change the rows of one\n"
                "table through the same writer as the program, and print the number of rows changed.\n"
                "A statement is one change: all its rows are written or none is (a write cut off is put\n"
                "back at the next open). A row that another program changed meanwhile is not overwritten:\n"
                "it stops the statement and nothing is changed. While another program writes the file,\n"
                "the statement waits a few seconds for it. When the engine rejects the statement its\n"
                "message goes to standard error, the exit code is 1 and the file is as it was. Examples:\n"
                "  tessarin-bank sql data.mdb 'select 题目 from tiku where InStr(1,LCase(题目),LCase(\"abc\"),0)<>0'\n"
                "  tessarin-bank sql data.mdb 'update tiku set 题目 = \"新的题目\" where ID = 3'\n"
                "  tessarin-bank sql data.mdb 'select Count(*) from tiku'\n"
                "  echo 'select Len(题目) as n, Count(*) from tiku group by Len(题目)' | tessarin-bank sql --csv data.mdb -\n"
                "A STATEMENT of - is read from standard input; --csv prints a SELECT's result as 'export\n"
                "--csv' does. The dialect is Jet's: SELECT [DISTINCT] [TOP n [PERCENT]] ... FROM one table\n"
                "[WHERE] [GROUP BY] [HAVING] [ORDER BY], with the aggregates Count(*), Count(x), Min, Max,\n"
                "Sum and Avg; operators And Or Not = <> < > <= >= Like In Between Is Null & + - * / \\ Mod ^;\n"
                "the functions InStr, LCase, UCase, Len, Left, Right, Mid, Trim, LTrim, RTrim, Nz and IIf.\n"
                "No joins, subqueries or CREATE/ALTER/DROP.\n",
                runSql, csvOption},
    CommandEntry{"check", "FILE [TABLE]", 1, 2, "check that rows and indexes agree",
                "Checks TABLE, or every user table: every index entry points at a live row with that key,\n"
                "every row is in every index, and the stored row count is right. Prints \"consistent\" and\n"
                "exits with 0, or names the first inconsistency on standard error and exits with 1 (a\n"
                "cut-off write is put back first, as by every open). Indexes whose keys the writer does not\n"
                "keep (text keys, for one) are not checked; each is named on a \"not checked\" line.\n"
                "The file is only read.\n",
                runCheck},
    CommandEntry{"compact", "FILE", 1, 1, "rewrite a bank without its unused room",
                "Rewrites FILE without the room that changes left unused, as Access's Compact does: every\n"
                "question keeps its ID, and new questions go on numbering where they did. The new file\n"
                "replaces FILE only once it is complete, under FILE's write lock and only if nobody changed\n"
                "FILE meanwhile; otherwise FILE is left as it was. Only banks of the shape 'new' makes (the\n"
                "table tiku alone) are compacted. Prints the size before and after.\n",
                runCompact},
};

}  // namespace

// `std::array` converts implicitly to a span of const elements. The span views the namespace-scope
// array rather than a copy, so it stays valid after return.
std::span<const CommandEntry> commandEntries() { return entries; }

// A linear scan over the nine entries, using exact, case-sensitive `string_view` comparison. The
// returned pointer points into the static array and never dangles.
const CommandEntry* findCommand(std::string_view name)
{
    // Entries are scanned in table order, so if two entries ever shared a name, the earlier one
    // would always be found.
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    // An unknown name yields `nullptr`, and callers must check for it before using the entry.
    return nullptr;
}

}  // namespace tool
