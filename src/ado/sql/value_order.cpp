/*
 * Orders values for sorting and turns them into byte keys for grouping, both by one rank: Null,
 * then numbers, then Text with letter case ignored, then every other kind compared byte by byte.
 * orderOf compares ranks first and looks inside a rank only when the ranks match. appendKey writes
 * a tag and raw bytes for each value, so values taken as equal give equal keys. typeOfComputed
 * picks a column type from the non-null values.
 */
#include "ado/sql/value_order.h"

#include <cmath>

#include "ado/sql/text.h"

namespace ado::sql::detail {
namespace {

int rank(const Datum& d) { return d.isNull() ? 0 : d.isNumeric() ? 1 : d.kind == Kind::Text ? 2 : 3; }

}  // namespace

int orderOf(const Datum& a, const Datum& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: return *compare(a, b, 0);
    case 2: return compareText(a.text, b.text);
    default: {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    }
}

// sa and sb are handed to fromValue and live until the comparison returns.
int orderOf(const jet::Value& a, const jet::Value& b) {
    std::string sa, sb;
    return orderOf(fromValue(a, sa), fromValue(b, sb));
}

void appendKey(const Datum& d, std::string& key, std::string& scratch) {
    // The raw bytes follow the machine's byte order, so only equality between keys has meaning,
    // not their byte order.
    auto appendRaw = [&key](const auto& raw) { key.append(reinterpret_cast<const char*>(&raw), sizeof raw); };
    switch (rank(d)) {
    case 0: key += 'N'; return;
    case 1: {
        const Number n = toNumber(d, 0);
        const double real = n.asReal();
        // Whole reals below 9e18 fit an int64 and share the integer key, so 3 and 3.0 both give
        // 'I' and 3, while 2.5 gives 'D'.
        if (n.isInteger || (std::trunc(real) == real && std::fabs(real) < 9.0e18)) {
            key += 'I';
            appendRaw(n.isInteger ? n.integer : static_cast<std::int64_t>(real));
        } else {
            key += 'D';
            appendRaw(real);
        }
        return;
    }
    case 2:
        foldCase(d.text, scratch);
        key += 'T';
        // The length prefix keeps keys of several values apart: "ab","c" and "a","bc" would
        // otherwise append the same bytes.
        appendRaw(scratch.size());
        key += scratch;
        return;
    default:
        key += 'B';
        appendRaw(d.text.size());
        key.append(d.text);
        return;
    }
}

// All Null or empty input gives Text.
jet::ColumnType typeOfComputed(const std::vector<jet::Value>& values) {
    jet::ColumnType type = jet::ColumnType::Text;
    bool typed = false;
    for (const jet::Value& v : values) {
        if (jet::isNull(v)) continue;
        jet::ColumnType t = jet::ColumnType::Text;
        switch (v.index()) {
        case 1: t = jet::ColumnType::Boolean; break;
        case 2: t = jet::ColumnType::Long; break;
        case 3: t = jet::ColumnType::Double; break;
        // A string over 255 UTF-16 units is typed Memo.
        case 4: t = utf16Length(std::get<std::string>(v)) > 255 ? jet::ColumnType::Memo : jet::ColumnType::Text; break;
        case 5: t = jet::ColumnType::Currency; break;
        case 6: t = jet::ColumnType::DateTime; break;
        case 7: t = jet::ColumnType::Guid; break;
        case 8: t = jet::ColumnType::OLE; break;
        case 9: t = jet::ColumnType::Numeric; break;
        }
        // The first non-null value sets the type. After that, Text and Memo together give Memo,
        // and any other mismatch, such as Long then Double, also falls back to Memo.
        if (!typed) {
            type = t;
            typed = true;
        } else if (t != type) {
            if (t == jet::ColumnType::Memo && type == jet::ColumnType::Text) type = t;
            else if (!(t == jet::ColumnType::Text && type == jet::ColumnType::Memo)) type = jet::ColumnType::Memo;
        }
    }
    return type;
}

}  // namespace ado::sql::detail
