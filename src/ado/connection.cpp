/*
 * Opens the bank file named by a connection string and keeps it, with one snapshot per table read
 * so far, for as long as the file stays the same. Every public access first calls reopenIfChanged,
 * which compares a FileStamp of the file now with the stored one. It keeps the open database only
 * when the stamp matches and holdAgain answers true; otherwise it reopens the file and drops all
 * snapshots and the search cache. After each access letGo releases the file's lock, so other
 * programs may write between statements. jet errors become EngineError messages that name the
 * file.
 */
#include "ado/connection.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <system_error>

#include "ado/engine_error.h"
#include "ado/search_cache.h"
#include "ado/sql/text.h"
#include "ado/table_snapshot.h"
#include "jet/database.h"

namespace ado {
namespace {

// Wraps text in the full-width quotation marks that all of the engine's messages use.
std::string inQuotes(const std::string& text) { return "“" + text + "”"; }

// jet's messages end like sentences; the engine's do not.
std::string withoutFullStop(std::string message) {
    // Trailing dots, spaces and newlines are stripped first, then any run of full-width stops; for
    // example "bad page.\n" becomes "bad page", and "坏页。。" becomes "坏页".
    while (!message.empty() && (message.back() == '.' || message.back() == ' ' || message.back() == '\n'))
        message.pop_back();
    const std::string fullStop = "。";
    while (message.size() >= fullStop.size() && message.compare(message.size() - fullStop.size(), fullStop.size(), fullStop) == 0)
        message.erase(message.size() - fullStop.size());
    return message;
}

// A file problem as the engine reports it: jet's message, naming the file when it does not already.
EngineError fileError(const std::filesystem::path& path, const jet::Error& error) {
    std::string message = withoutFullStop(error.what());
    // The prefix is added only when neither the full path nor the bare file name appears in jet's
    // text; for example "bad header" for /tmp/a/data.mdb becomes "无法打开数据库“/tmp/a/data.mdb”：bad
    // header".
    if (message.find(path.string()) == std::string::npos && message.find(path.filename().string()) == std::string::npos)
        message = "无法打开数据库" + inQuotes(path.string()) + "：" + message;
    return EngineError(message);
}

}  // namespace

// Private, so open() is the only way in; the search cache exists from the start, which keeps
// searchCache() from ever dereferencing null, while the database is left unopened here.
Connection::Connection(ConnectionString settings, std::filesystem::path path)
    : settings_(std::move(settings)), path_(std::move(path)), searchCache_(std::make_unique<SearchCache>()) {}

Connection::~Connection() = default;

std::shared_ptr<Connection> Connection::open(std::string_view connectionString) {
    ConnectionString settings = ConnectionString::parse(connectionString);
    if (settings.provider.empty()) throw EngineError("连接字符串没有指定提供程序（Provider）");
    if (!isJetProvider(settings.provider))
        throw EngineError("找不到提供程序" + inQuotes(settings.provider) + "，无法打开" + inQuotes(settings.dataSource) +
                          "：只支持 Microsoft.Jet.OLEDB.4.0");
    if (settings.dataSource.empty()) throw EngineError("连接字符串没有指定数据源（Data Source）");
    std::error_code error;
    // Relative names are looked up in the current directory as it is now, at the moment of connecting.
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(settings.dataSource), error);
    if (error) throw EngineError("找不到文件" + inQuotes(settings.dataSource) + "：" + error.message());
    std::shared_ptr<Connection> connection(new Connection(std::move(settings), std::move(path)));
    // database_ is still null here, so this always opens the file and throws on any file problem;
    // letGo then releases the lock, so a fresh connection holds nothing between calls.
    connection->reopenIfChanged();
    connection->letGo();
    return connection;
}

// Size and modification time are required and throw on failure; the status-change time, device and
// inode come from stat() and stay 0 when stat fails.
Connection::FileStamp Connection::stampNow() const {
    std::error_code error;
    const auto status = std::filesystem::status(path_, error);
    if (error || !std::filesystem::exists(status)) throw EngineError("找不到文件" + inQuotes(path_.string()));
    if (std::filesystem::is_directory(status)) throw EngineError(inQuotes(path_.string()) + "是文件夹，不是数据库文件");
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path_, error);
    if (error) throw EngineError("无法读取文件" + inQuotes(path_.string()) + "：" + error.message());
    const auto modified = std::filesystem::last_write_time(path_, error);
    if (error) throw EngineError("无法读取文件" + inQuotes(path_.string()) + "：" + error.message());
    stamp.modifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        // Seconds and nanoseconds are combined into one nanosecond count so that changes within
        // the same second still differ.
        stamp.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        stamp.device = std::uint64_t(st.st_dev);
        stamp.inode = std::uint64_t(st.st_ino);
    }
    return stamp;
}

void Connection::reopenIfChanged() {
    const FileStamp stamp = stampNow();
    try {
        // The kept file is read again only under its lock, and only while no writer changed it since.
        if (database_ && stamp == stamp_ && database_->holdAgain()) return;
    } catch (const jet::Error& e) {
        throw fileError(path_, e);
    }
    // The old file is released before the access check and the new open, so a failure below leaves
    // no database kept.
    database_.reset();
    // The stream is opened first so that a missing permission or an exclusive lock gets its own
    // message, before jet reports anything.
    if (!std::ifstream(path_, std::ios::binary))
        throw EngineError("无法打开文件" + inQuotes(path_.string()) + "：没有读取它的权限，或它已被其他程序独占");
    std::unique_ptr<jet::Database> database;
    try {
        // The pager puts back a write that was cut off before anything is read.
        database = jet::Database::open(path_);
    } catch (const jet::Error& e) {
        throw fileError(path_, e);
    }
    database_ = std::move(database);
    // The stamp is taken again after opening rather than reusing `stamp`, because putting back a
    // cut-off write can change the file.
    stamp_ = stampNow();
    // Snapshots and cached matches describe the file's old contents, so they are all dropped
    // together.
    snapshots_.clear();
    searchCache_->clear();
    ++fileOpens_;
}

void Connection::letGo() {
    // Does nothing when no file is kept.
    if (database_) database_->letGo();
}

bool Connection::hasTable(std::string_view table) {
    reopenIfChanged();
    // Only the lock is released; the Database object stays, so the question below is answered from
    // the file as just checked.
    letGo();
    return database_->hasTable(table);
}

std::shared_ptr<const TableSnapshot> Connection::snapshot(std::string_view table) {
    reopenIfChanged();
    // Whatever happens below, other programs may write again once the table is read.
    struct LetGo {
        Connection& connection;
        // The guard lets go on a normal return and on every throw below.
        ~LetGo() { connection.letGo(); }
    } letGo{*this};
    // The lower-cased name is the key, so "Tiku" and "tiku" share one snapshot.
    const std::string key = sql::lowerCase(table);
    // A kept snapshot is handed out again without counting a table read.
    if (auto kept = snapshots_.find(key); kept != snapshots_.end()) return kept->second;
    if (!database_->hasTable(table))
        throw EngineError("找不到输入表或查询" + inQuotes(std::string(table)) + "，请确认它存在并且名称拼写正确");
    std::shared_ptr<const TableSnapshot> snapshot;
    try {
        snapshot = TableSnapshot::read(*database_, table);
    } catch (const jet::Error& e) {
        throw fileError(path_, e);
    }
    snapshots_.emplace(key, snapshot);
    // Counts only real reads from the file, not snapshots handed out again from the map.
    ++tableReads_;
    return snapshot;
}

}  // namespace ado
