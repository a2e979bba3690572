/*
 * Runs a SELECT that groups or aggregates by turning it into a plain SELECT over a table of
 * groups. GroupRewriter rewrites the items, HAVING and ORDER BY so that GROUP BY expressions and
 * aggregate calls become references to generated columns, collecting distinct aggregate calls as
 * it goes. gather splits the rows the WHERE chose into ordered groups. executeGrouped fills a
 * GroupTable with one key column per GROUP BY expression and one column per aggregate. It then
 * runs the rewritten statement, with HAVING as its WHERE, through the plain execute over a
 * GroupCatalog that offers only that table. Rewriting must come first, since the aggregate columns
 * are known only afterwards.
 */
#include "ado/sql/grouped_select.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "ado/sql/aggregate_function.h"
#include "ado/sql/error_at.h"
#include "ado/sql/text.h"
#include "ado/sql/value_order.h"

namespace ado::sql::detail {
namespace {

// The usual pattern for building one visitor from several lambdas, one per variant alternative.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Calls visit for each direct subexpression.
template <typename Visit>
void forEachChild(const Expr& e, Visit&& visit)
{
    // Children are visited in a fixed order for each node kind, which lets sameExpr pair the
    // children of two nodes of the same kind.
    std::visit(Overloaded{
                   [](const Literal&) {}, [](const ColumnRef&) {}, [](const ParameterRef&) {},
                   [&](const Unary& n) { visit(*n.operand); },
                   [&](const Binary& n) { visit(*n.left), visit(*n.right); },
                   [&](const Like& n) { visit(*n.value), visit(*n.pattern); },
                   [&](const IsNull& n) { visit(*n.operand); },
                   [&](const InList& n) {
                       visit(*n.value);
                       for (const ExprPtr& item : n.items) visit(*item);
                   },
                   [&](const Between& n) { visit(*n.value), visit(*n.low), visit(*n.high); },
                   [&](const FunctionCall& n) {
                       for (const ExprPtr& argument : n.arguments) visit(*argument);
                   },
               },
               e.node);
}

bool isAggregateCall(const Expr& e)
{
    const auto* call = std::get_if<FunctionCall>(&e.node);
    return call && aggregateNamed(call->name);
}

bool holdsAggregate(const Expr& e)
{
    if (isAggregateCall(e))
        return true;
    bool found = false;
    // Once found is true, the || skips the recursive call, so the search stops descending.
    forEachChild(e, [&](const Expr& child) { found = found || holdsAggregate(child); });
    return found;
}

// Whether two expressions are written alike, as Jet matches a column to its GROUP BY expression:
// names and functions ignore letter case, a column matches with or without its table's name.
bool sameExpr(const Expr& a, const Expr& b)
{
    // The kinds must match first; then each kind's own fields are compared, and last the children
    // pairwise.
    if (a.node.index() != b.node.index())
        return false;
    bool same = std::visit(
        Overloaded{
            [&](const Literal& n) {
                const jet::Value& other = std::get<Literal>(b.node).value;
                // Literals of different value types differ even when numerically equal: 1 and 1.0
                // hold int64 and double and do not match.
                if (n.value.index() != other.index())
                    return false;
                const auto* text = std::get_if<std::string>(&n.value);
                // Text literals compare exactly, letter case included; other values compare by
                // orderOf.
                return text ? *text == std::get<std::string>(other) : orderOf(n.value, other) == 0;
            },
            [&](const ColumnRef& n) { return compareText(n.name, std::get<ColumnRef>(b.node).name) == 0; },
            [&](const ParameterRef& n) { return n.index == std::get<ParameterRef>(b.node).index; },
            [&](const Unary& n) { return n.op == std::get<Unary>(b.node).op; },
            [&](const Binary& n) { return n.op == std::get<Binary>(b.node).op; },
            [&](const Like& n) { return n.negated == std::get<Like>(b.node).negated; },
            [&](const IsNull& n) { return n.negated == std::get<IsNull>(b.node).negated; },
            [&](const InList& n) {
                const InList& other = std::get<InList>(b.node);
                // An IN list matches only one with as many items; the items themselves are
                // compared as children.
                return n.negated == other.negated && n.items.size() == other.items.size();
            },
            [&](const Between& n) { return n.negated == std::get<Between>(b.node).negated; },
            [&](const FunctionCall& n) {
                const FunctionCall& other = std::get<FunctionCall>(b.node);
                return compareText(n.name, other.name) == 0 && n.starArgument == other.starArgument &&
                       n.arguments.size() == other.arguments.size();
            },
        },
        a.node);
    if (!same)
        return false;
    // left and right have equal lengths here, since the kinds agree and any item or argument
    // counts were checked above.
    std::vector<const Expr*> left, right;
    forEachChild(a, [&](const Expr& child) { left.push_back(&child); });
    forEachChild(b, [&](const Expr& child) { right.push_back(&child); });
    for (std::size_t i = 0; i < left.size(); ++i)
        if (!sameExpr(*left[i], *right[i]))
            return false;
    return true;
}

// The reference is unqualified, so it resolves against the table of groups whatever qualifier the
// original had.
ExprPtr columnRef(const std::string& name, std::size_t position)
{
    auto e = std::make_unique<Expr>();
    e->node = ColumnRef{{}, name};
    e->position = position;
    return e;
}

// The groups' table: one row a group, the columns its keys and then its aggregates.
class GroupTable final : public Table {
public:
    // Cells are stored column by column. Each addColumn sets rows_ to its column's length, so
    // every column must hold one cell per group.
    explicit GroupTable(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    std::size_t rowCount() const override { return rows_; }
    jet::Value value(std::size_t row, std::size_t column) const override { return cells_[column][row]; }

    void addColumn(std::string name, jet::ColumnType type, std::vector<jet::Value> cells)
    {
        rows_ = cells.size();
        columns_.push_back({std::move(name), type});
        cells_.push_back(std::move(cells));
    }

private:
    std::string name_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<jet::Value>> cells_;
    std::size_t rows_ = 0;
};

class GroupCatalog final : public Catalog {
public:
    explicit GroupCatalog(std::shared_ptr<const Table> table) : table_(std::move(table)) {}
    // Every name resolves to the table of groups, so the rewritten statement's FROM, which keeps
    // the source table's name, finds it.
    std::shared_ptr<const Table> table(std::string_view) override { return table_; }

private:
    std::shared_ptr<const Table> table_;
};

// Rewrites the statement's expressions to read the table of groups: a GROUP BY expression becomes its
// key column, an aggregate call its aggregate column (the same call written twice is computed once).
class GroupRewriter {
public:
    GroupRewriter(const SelectStatement& s, const Table& source, const Scope& scope) : s_(s), source_(source)
    {
        // Each GROUP BY expression gets its key column name here: a plain column keeps the source
        // column's name, any other expression a generated name with key and its index. Example:
        // GROUP BY Region, Left(Name, 1) gives Region and the generated name with index 1.
        for (const ExprPtr& key : s.groupBy) {
            // An aggregate inside GROUP BY fails here, before any rewriting.
            if (holdsAggregate(*key))
                failAt("GROUP BY 中不能有聚合函数", key->position);
            const auto* ref = std::get_if<ColumnRef>(&key->node);
            keyNames_.push_back(ref ? source.columns()[resolveColumn(*ref, key->position, scope)].name
                                    : "\x1F" "key" + std::to_string(keyNames_.size()));
        }
    }

    ExprPtr rewrite(const Expr& e)
    {
        // A match with a GROUP BY expression is tried first, on the whole expression. So
        // Left(Name, 1) written in the select list becomes the key column even though Name alone
        // is not grouped.
        for (std::size_t k = 0; k < s_.groupBy.size(); ++k)
            if (sameExpr(e, *s_.groupBy[k]))
                return columnRef(keyNames_[k], e.position);
        // An aggregate call becomes its aggregate column; its argument is not rewritten, since it
        // is evaluated over the source rows.
        if (isAggregateCall(e))
            return columnRef(aggregateColumn(e), e.position);
        // A source-table column reaching this point is neither grouped nor inside an aggregate. A
        // name the table lacks is left for the plain execution to resolve, as an alias or as an
        // unknown column.
        if (const auto* ref = std::get_if<ColumnRef>(&e.node)) {
            // A name the table has must be grouped; any other may be a result column's alias (ORDER BY).
            if (source_.findColumn(ref->name))
                failAt("查询中的列“" + ref->name + "”既不在 GROUP BY 中，也不在聚合函数中", e.position);
        }
        // Anything else is copied with its children rewritten, keeping position and depth.
        // Literals and parameter markers are copied as they are; marker indices still match
        // because the rewritten statement keeps the parameters. Example: Sum(Amount) * 2 becomes
        // the aggregate column times 2.
        auto copy = std::make_unique<Expr>();
        copy->position = e.position;
        copy->depth = e.depth;
        copy->node = std::visit(
            Overloaded{
                [](const Literal& n) -> decltype(Expr::node) { return n; },
                [](const ColumnRef& n) -> decltype(Expr::node) { return n; },
                [](const ParameterRef& n) -> decltype(Expr::node) { return n; },
                [&](const Unary& n) -> decltype(Expr::node) { return Unary{n.op, rewrite(*n.operand)}; },
                [&](const Binary& n) -> decltype(Expr::node) {
                    return Binary{n.op, rewrite(*n.left), rewrite(*n.right)};
                },
                [&](const Like& n) -> decltype(Expr::node) {
                    return Like{rewrite(*n.value), rewrite(*n.pattern), n.negated};
                },
                [&](const IsNull& n) -> decltype(Expr::node) { return IsNull{rewrite(*n.operand), n.negated}; },
                [&](const InList& n) -> decltype(Expr::node) {
                    InList list{rewrite(*n.value), {}, n.negated};
                    for (const ExprPtr& item : n.items) list.items.push_back(rewrite(*item));
                    return list;
                },
                [&](const Between& n) -> decltype(Expr::node) {
                    return Between{rewrite(*n.value), rewrite(*n.low), rewrite(*n.high), n.negated};
                },
                [&](const FunctionCall& n) -> decltype(Expr::node) {
                    FunctionCall call{n.name, {}, n.starArgument};
                    for (const ExprPtr& argument : n.arguments) call.arguments.push_back(rewrite(*argument));
                    return call;
                },
            },
            e.node);
        return copy;
    }

    const std::vector<std::string>& keyNames() const { return keyNames_; }
    const std::vector<const Expr*>& aggregates() const { return aggregates_; }
    // Aggregate column names follow the order in which aggregates were first met, built like the
    // generated key names from aggregate and its index.
    std::string aggregateName(std::size_t i) const { return "\x1F" "aggregate" + std::to_string(i); }

private:
    // Nested aggregates and a wrong argument count fail here, with Count(*) needing none. A call
    // written like an earlier one, such as SUM(amount) after Sum(Amount), reuses its column.
    std::string aggregateColumn(const Expr& e)
    {
        const auto& call = std::get<FunctionCall>(e.node);
        for (const ExprPtr& argument : call.arguments)
            if (holdsAggregate(*argument))
                failAt("聚合函数中不能再有聚合函数", argument->position);
        if (!call.starArgument && call.arguments.size() != 1)
            failAt("函数 " + call.name + " 的参数个数不对：应为 1 个，却有 " + std::to_string(call.arguments.size()) + " 个",
                   e.position);
        for (std::size_t i = 0; i < aggregates_.size(); ++i)
            if (sameExpr(e, *aggregates_[i]))
                return aggregateName(i);
        // The pointer refers into the statement, which outlives the rewriter's use in
        // executeGrouped.
        aggregates_.push_back(&e);
        return aggregateName(aggregates_.size() - 1);
    }

    const SelectStatement& s_;
    const Table& source_;
    std::vector<std::string> keyNames_;
    std::vector<const Expr*> aggregates_;
};

// members and keys are parallel: group i has the rows members[i] and the key values keys[i].
struct Groups {
    std::vector<std::vector<std::size_t>> members;  // source rows of each group, ascending
    std::vector<std::vector<jet::Value>> keys;      // each group's key values
};

// Gathers the rows into groups by their keys (values DISTINCT takes for equal), in key order as Jet
// gives them. Without GROUP BY every row is in one group, which exists even when no row does.
Groups gather(const SelectStatement& s, const Scope& scope, const std::vector<std::size_t>& rows)
{
    Groups groups;
    // Without GROUP BY one group holds all the rows, even when there are none, so Count(*) over no
    // rows gives 0 and Sum gives Null. With GROUP BY and no rows there are no groups.
    if (s.groupBy.empty()) {
        groups.members.push_back(rows);
        groups.keys.emplace_back();
        return groups;
    }
    std::vector<NodePtr> keyNodes;
    for (const ExprPtr& key : s.groupBy)
        keyNodes.push_back(compile(*key, scope));
    std::unordered_map<std::string, std::size_t> groupOf;
    std::string key, scratch;
    for (std::size_t r : rows) {
        key.clear();
        // The byte key built by appendKey decides which rows share a group; a group's key values
        // come from its first row.
        for (const NodePtr& node : keyNodes)
            appendKey(node->eval(r), key, scratch);
        // A new group gets the next index, so groups are numbered in first-seen order.
        auto [at, fresh] = groupOf.try_emplace(key, groups.members.size());
        if (fresh) {
            groups.members.emplace_back();
            std::vector<jet::Value> values;
            for (const NodePtr& node : keyNodes)
                values.push_back(toValue(node->eval(r)));
            groups.keys.push_back(std::move(values));
        }
        groups.members[at->second].push_back(r);
    }
    std::vector<std::size_t> order(groups.members.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Groups are then ordered by their key values, each key ascending; groups whose keys tie under
    // orderOf keep first-seen order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keyNodes.size(); ++k)
            if (const int c = orderOf(groups.keys[a][k], groups.keys[b][k]); c != 0)
                return c < 0;
        return false;
    });
    Groups sorted;
    for (std::size_t i : order) {
        sorted.members.push_back(std::move(groups.members[i]));
        sorted.keys.push_back(std::move(groups.keys[i]));
    }
    return sorted;
}

// A plain column keeps its type in the groups' table; anything else is typed by its values.
jet::ColumnType columnType(const Expr& e, const Table& source, const Scope& scope, const std::vector<jet::Value>& values)
{
    if (const auto* ref = std::get_if<ColumnRef>(&e.node))
        return source.columns()[resolveColumn(*ref, e.position, scope)].type;
    return typeOfComputed(values);
}

}  // namespace

bool isGrouped(const SelectStatement& s)
{
    // A statement is grouped when it has GROUP BY or HAVING, or an aggregate in a select item or
    // an ORDER BY key. Star items have no expression and are skipped.
    if (!s.groupBy.empty() || s.having)
        return true;
    for (const SelectItem& item : s.items)
        if (item.expr && holdsAggregate(*item.expr))
            return true;
    for (const OrderItem& item : s.orderBy)
        if (holdsAggregate(*item.expr))
            return true;
    return false;
}

Result executeGrouped(const SelectStatement& s, const std::shared_ptr<const Table>& table, const Scope& scope,
                      const ParameterValues& parameters, const std::vector<std::size_t>& rows)
{
    GroupRewriter rewriter(s, *table, scope);
    SelectStatement outer;
    // The rewritten statement keeps DISTINCT, TOP, FROM and the parameters, which the plain
    // execution applies to the rows of groups.
    outer.distinct = s.distinct;
    outer.top = s.top;
    outer.from = s.from;
    outer.parameters = s.parameters;
    std::size_t unnamed = 1000;  // as the plain SELECT names its unnamed computed columns
    for (const SelectItem& item : s.items) {
        // A star would expand to the group table's generated columns, so it is refused.
        if (item.star)
            failAt("分组查询中不能使用 *", item.position);
        SelectItem rewritten;
        rewritten.position = item.position;
        rewritten.expr = rewriter.rewrite(*item.expr);
        rewritten.alias = item.alias;
        // A computed item gets its Expr name here, from the original expression. After rewriting
        // it may be a bare reference to a generated column, which the plain execution would name
        // after that column. A plain column item keeps its name, since its key column has the
        // source column's name.
        if (rewritten.alias.empty() && !std::holds_alternative<ColumnRef>(item.expr->node))
            rewritten.alias = "Expr" + std::to_string(unnamed++);
        outer.items.push_back(std::move(rewritten));
    }
    if (s.having)
        outer.where = rewriter.rewrite(*s.having);
    for (const OrderItem& item : s.orderBy)
        outer.orderBy.push_back({rewriter.rewrite(*item.expr), item.descending});

    // Grouping uses the source scope and the rows the WHERE chose; every aggregate is known by
    // now, since rewriting is done.
    const Groups groups = gather(s, scope, rows);
    auto groupTable = std::make_shared<GroupTable>(table->name());
    for (std::size_t k = 0; k < s.groupBy.size(); ++k) {
        std::vector<jet::Value> cells;
        cells.reserve(groups.keys.size());
        for (const auto& key : groups.keys)
            cells.push_back(key[k]);
        const jet::ColumnType type = columnType(*s.groupBy[k], *table, scope, cells);
        groupTable->addColumn(rewriter.keyNames()[k], type, std::move(cells));
    }
    for (std::size_t a = 0; a < rewriter.aggregates().size(); ++a) {
        const Expr& e = *rewriter.aggregates()[a];
        const auto& call = std::get<FunctionCall>(e.node);
        const Aggregate aggregate = *aggregateNamed(call.name);
        // The argument is compiled against the source table, so it is evaluated on each group's
        // member rows; Count(*) gets no node.
        const NodePtr argument = call.starArgument ? nullptr : compile(*call.arguments[0], scope);
        std::vector<jet::Value> cells;
        cells.reserve(groups.members.size());
        for (const auto& members : groups.members)
            cells.push_back(aggregateOver(aggregate, argument.get(), members, e.position));
        // Count is Long; Min and Max keep a plain column's source type; Sum and Avg are typed by
        // their values.
        jet::ColumnType type = jet::ColumnType::Long;
        if (aggregate == Aggregate::Min || aggregate == Aggregate::Max)
            type = columnType(*call.arguments[0], *table, scope, cells);
        else if (aggregate != Aggregate::Count)
            type = typeOfComputed(cells);
        groupTable->addColumn(rewriter.aggregateName(a), type, std::move(cells));
    }
    GroupCatalog catalog(groupTable);
    // The rewritten statement has no GROUP BY, HAVING or aggregate call, so execute takes its
    // ungrouped path.
    return execute(outer, catalog, parameters, nullptr);
}

}  // namespace ado::sql::detail
