/*
 * Parses the property blob Access stores for a table in the LvProp column of MSysObjects.
 * PropertyBlobReader walks the blob chunk by chunk. The names chunk fills a list of property
 * names, and each values chunk resolves its entries' name numbers against that list, so the names
 * must come before the values that use them. The first values chunk for an unnamed object becomes
 * the table's list, and every other one becomes a column's. readTableProperties finds the catalog
 * row for a table and passes its blob to parseTableProperties.
 */
#include "jet/table_properties.h"

#include <cstring>

#include "jet/byte_order.h"
#include "jet/database.h"
#include "jet/error.h"
#include "jet/text_decoder.h"

namespace jet {
namespace {

using detail::le16;
using detail::le32;

[[noreturn]] void damaged(const std::string& what) { throw Error("表的属性已损坏：" + what); }

class PropertyBlobReader {
public:
    // Texts are decoded as code page 1252 with no file path, whatever the database's own code page
    // is.
    PropertyBlobReader(std::span<const std::uint8_t> blob, int version)
        : blob_(blob), version_(version), text_(version, 1252, {}) {}

    TableProperties read() {
        TableProperties result;
        if (blob_.size() < 4) damaged("太短");
        // Version 3 blobs must start with KKD and all others with MR2, each followed by a zero
        // byte.
        const char* magic = version_ == 3 ? "KKD" : "MR2";
        if (std::memcmp(blob_.data(), magic, 3) != 0 || blob_[3] != 0) damaged("开头不是“" + std::string(magic) + "”");
        std::size_t at = 4;
        // Each chunk's length includes its own 6-byte head; for example, a names chunk of length
        // 16 holds 10 bytes of names. Fewer than 6 trailing bytes are ignored, and chunk types
        // other than 0x80 and 0x00 to 0x02 are skipped.
        while (at + 6 <= blob_.size()) {
            const std::uint32_t length = le32(blob_.data() + at);
            const std::uint16_t type = le16(blob_.data() + at + 4);
            if (length < 6 || length > blob_.size() - at) damaged("块的长度超出范围");
            const auto chunk = blob_.subspan(at + 6, length - 6);
            if (type == 0x80)
                readNames(chunk);
            else if (type <= 0x02)
                readValues(chunk, result);
            at += length;
        }
        return result;
    }

private:
    std::string name(const std::uint8_t* data, std::size_t size) {
        std::string out;
        text_.decodeName(data, size, out);
        return out;
    }

    void readNames(std::span<const std::uint8_t> chunk) {
        std::size_t at = 0;
        while (at + 2 <= chunk.size()) {
            const std::uint16_t size = le16(chunk.data() + at);
            // Compares against the bytes left after the 2-byte size field, so a name cannot run
            // past the end of the chunk.
            if (size > chunk.size() - at - 2) damaged("属性名超出范围");
            names_.push_back(name(chunk.data() + at + 2, size));
            at += 2 + size;
        }
    }

    void readValues(std::span<const std::uint8_t> chunk, TableProperties& result) {
        if (chunk.size() < 6) damaged("属性块太短");
        const std::uint32_t headerLength = le32(chunk.data());
        const std::uint16_t nameSize = le16(chunk.data() + 4);
        // The header length counts its own 4-byte length, the 2-byte name size and the object
        // name, so the value entries start right after it.
        if (headerLength < 6 || headerLength > chunk.size() || nameSize > headerLength - 6) damaged("属性块的头超出范围");
        PropertyList list;
        list.object = name(chunk.data() + 6, nameSize);
        std::size_t at = headerLength;
        while (at + 8 <= chunk.size()) {
            const std::uint16_t entryLength = le16(chunk.data() + at);
            const auto type = static_cast<ColumnType>(chunk[at + 3]);
            const std::uint16_t nameNumber = le16(chunk.data() + at + 4);
            const std::uint16_t valueSize = le16(chunk.data() + at + 6);
            if (entryLength < 8 || entryLength > chunk.size() - at || valueSize > entryLength - 8)
                damaged("属性值超出范围");
            // Only names already read can be referenced, which is why a names chunk must come
            // first.
            if (nameNumber >= names_.size()) damaged("属性名的编号超出范围");
            list.values.emplace_back(names_[nameNumber], value(type, chunk.data() + at + 8, valueSize));
            at += entryLength;
        }
        // An unnamed list becomes the table's list only while the table has no values yet; a
        // second unnamed list is kept as a column's.
        if (list.object.empty() && result.table.values.empty())
            result.table = std::move(list);
        else
            result.columns.push_back(std::move(list));
    }

    Value value(ColumnType type, const std::uint8_t* data, std::size_t size) {
        auto need = [&](std::size_t n) {
            if (size < n) damaged("属性值太短");
        };
        switch (type) {
        case ColumnType::Boolean: need(1); return data[0] != 0;
        case ColumnType::Byte: need(1); return std::int64_t(data[0]);
        // Integer and Long are sign-extended, but Byte is not, so 0xff reads as 255.
        case ColumnType::Integer: need(2); return std::int64_t(std::int16_t(le16(data)));
        case ColumnType::Long: need(4); return std::int64_t(std::int32_t(le32(data)));
        case ColumnType::Currency: need(8); return Currency{std::int64_t(detail::le64(data))};
        case ColumnType::Single: need(4); return double(detail::leFloat(data));
        case ColumnType::Double: need(8); return detail::leDouble(data);
        case ColumnType::DateTime: need(8); return DateTime{detail::leDouble(data)};
        case ColumnType::Text:
        case ColumnType::Memo: {
            std::string out;
            text_.decode(data, size, out);
            return out;
        }
        // Types without a case of their own keep their raw bytes.
        default: return Bytes{std::string(reinterpret_cast<const char*>(data), size)};
        }
    }

    std::span<const std::uint8_t> blob_;
    int version_;
    detail::TextDecoder text_;
    std::vector<std::string> names_;
};

}  // namespace

// Returns the first match in stored order.
const Value* PropertyList::find(std::string_view wanted) const {
    for (const auto& [name, value] : values)
        if (sameName(name, wanted)) return &value;
    return nullptr;
}

const PropertyList* TableProperties::column(std::string_view name) const {
    for (const PropertyList& list : columns)
        if (sameName(list.object, name)) return &list;
    return nullptr;
}

TableProperties parseTableProperties(std::span<const std::uint8_t> blob, int version) {
    return PropertyBlobReader(blob, version).read();
}

TableProperties readTableProperties(const Database& db, const TableDef& table) {
    const TableDef& catalog = db.table("MSysObjects");
    const int id = catalog.columnIndex("Id");
    const int type = catalog.columnIndex("Type");
    const int properties = catalog.columnIndex("LvProp");
    // A catalog without these columns yields empty properties instead of an error.
    if (id < 0 || type < 0 || properties < 0) return {};
    TableReader reader = db.read(catalog);
    std::vector<Value> row;
    while (reader.next(row)) {
        const auto* rowId = std::get_if<std::int64_t>(&row[std::size_t(id)]);
        const auto* rowType = std::get_if<std::int64_t>(&row[std::size_t(type)]);
        // Only rows of type 1 are considered, and only the low 24 bits of Id are compared with the
        // definition page. For example, Id 0x0A000040 matches page 64.
        if (!rowId || !rowType || *rowType != 1 || (std::uint32_t(*rowId) & 0x00ffffff) != table.definitionPage) continue;
        const auto* blob = std::get_if<Bytes>(&row[std::size_t(properties)]);
        // The first matching row decides the result: a non-binary LvProp, such as Null, gives
        // empty properties.
        if (!blob) return {};
        return parseTableProperties({reinterpret_cast<const std::uint8_t*>(blob->data.data()), blob->data.size()},
                                    db.header().version);
    }
    return {};
}

}  // namespace jet
