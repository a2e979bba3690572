/*
 * Builds the syntax tree of one SQL statement from its tokens by recursive descent. Parser holds
 * the token list and a cursor, picks SELECT, UPDATE, DELETE or INSERT from the first keyword, and
 * reads each clause in a fixed order, calling expression() for every value. Expressions are parsed
 * one precedence level per method, and every node passes through make(), which records its height
 * and rejects trees that are too tall, while Nesting limits recursion. Each ? is numbered in order
 * of appearance, and the list is moved into the finished statement. Syntax errors throw through
 * failAt with the position of the offending token.
 */
#include "ado/sql/parser.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "ado/sql/error_at.h"
#include "ado/sql/lexer.h"
#include "ado/sql/text.h"

namespace ado::sql {
namespace {

// Text literals longer than 40 bytes are cut to their first 40 and followed by an ellipsis; other
// tokens show their spelling in quotes.
std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::End: return "语句结尾";
    case TokenKind::Text: {
        std::string shown = token.text.size() > 40 ? token.text.substr(0, 40) + "…" : token.text;
        return "文本常量“" + shown + "”";
    }
    default: return "“" + token.text + "”";
    }
}

// Height is one more than the tallest non-null child, so a leaf has height 1 and 1+2 has height 2.
std::uint32_t heightOf(std::initializer_list<const Expr*> children) {
    std::uint32_t height = 0;
    for (const Expr* child : children)
        if (child) height = std::max(height, child->depth);
    return height + 1;
}

class Parser {
public:
    explicit Parser(std::string_view text) : tokens_(tokenize(text)) {}

    Statement statement() {
        const Token& first = peek();
        if (isKeyword("SELECT")) return select();
        if (isKeyword("UPDATE")) return update();
        if (isKeyword("DELETE")) return remove();
        if (isKeyword("INSERT")) return insert();
        failAt("语法错误：语句应以 SELECT、UPDATE、DELETE 或 INSERT 开头，却是" + describe(first), first.position);
    }

private:
    // ---- tokens ----
    const Token& peek(std::size_t ahead = 0) const {
        // Looking past the end clamps to the final End token, so lookahead never reads out of
        // range.
        return tokens_[std::min(index_ + ahead, tokens_.size() - 1)];
    }
    const Token& advance() {
        const Token& token = tokens_[index_];
        // The cursor stops on the End token, and each further advance returns End again.
        if (index_ + 1 < tokens_.size()) ++index_;
        return token;
    }
    bool isKeyword(std::string_view word, std::size_t ahead = 0) const {
        const Token& token = peek(ahead);
        return token.kind == TokenKind::Keyword && token.text == word;
    }
    bool isSymbol(std::string_view symbol, std::size_t ahead = 0) const {
        const Token& token = peek(ahead);
        return token.kind == TokenKind::Symbol && token.text == symbol;
    }
    bool acceptKeyword(std::string_view word) {
        if (!isKeyword(word)) return false;
        advance();
        return true;
    }
    bool acceptSymbol(std::string_view symbol) {
        if (!isSymbol(symbol)) return false;
        advance();
        return true;
    }
    [[noreturn]] void unexpected(const std::string& expected) const {
        failAt("语法错误：此处应为" + expected + "，却是" + describe(peek()), peek().position);
    }
    void expectKeyword(std::string_view word) {
        if (!acceptKeyword(word)) unexpected(std::string(word));
    }
    void expectSymbol(std::string_view symbol) {
        if (!acceptSymbol(symbol)) unexpected("“" + std::string(symbol) + "”");
    }
    const Token& expectName(const char* what) {
        if (peek().kind != TokenKind::Name) unexpected(what);
        return advance();
    }
    void expectEnd() {
        // A single trailing semicolon is allowed; any other token after the statement is an error.
        acceptSymbol(";");
        if (peek().kind != TokenKind::End) failAt("语法错误：语句结尾处多出" + describe(peek()), peek().position);
    }

    // ---- statements ----
    SelectStatement select() {
        SelectStatement s;
        advance();
        if (acceptKeyword("DISTINCT")) s.distinct = true;
        else acceptKeyword("ALL");
        if (acceptKeyword("TOP")) {
            const Token& count = peek();
            if (count.kind != TokenKind::Integer) unexpected("TOP 后的行数");
            advance();
            Top top;
            // A count too large for top.count makes from_chars report an error, which gives the
            // same message as zero.
            auto [end, error] = std::from_chars(count.text.data(), count.text.data() + count.text.size(), top.count);
            if (error != std::errc() || top.count == 0) failAt("TOP 后的行数必须是正整数", count.position);
            top.percent = acceptKeyword("PERCENT");
            if (top.percent && top.count > 100) failAt("TOP 的百分比不能超过 100", count.position);
            s.top = top;
        }
        do s.items.push_back(selectItem());
        while (acceptSymbol(","));
        expectKeyword("FROM");
        s.from = tableRef(true);
        if (acceptKeyword("WHERE")) s.where = expression();
        // Clauses must come in the order WHERE, GROUP BY, HAVING, ORDER BY; a clause out of order
        // is left unread, and expectEnd then fails on it.
        if (acceptKeyword("GROUP")) {
            expectKeyword("BY");
            do s.groupBy.push_back(expression());
            while (acceptSymbol(","));
        }
        if (acceptKeyword("HAVING")) s.having = expression();
        if (acceptKeyword("ORDER")) {
            expectKeyword("BY");
            do {
                OrderItem item;
                item.expr = expression();
                if (acceptKeyword("DESC")) item.descending = true;
                else acceptKeyword("ASC");
                s.orderBy.push_back(std::move(item));
            } while (acceptSymbol(","));
        }
        expectEnd();
        // Moves the ? positions that primary collected from every clause into the statement.
        s.parameters = std::move(parameters_);
        return s;
    }

    SelectItem selectItem() {
        SelectItem item;
        item.position = peek().position;
        if (acceptSymbol("*")) {
            item.star = true;
            return item;
        }
        // A name followed by . and *, as in t.*, selects all columns of that table; the three
        // tokens are consumed together.
        if (peek().kind == TokenKind::Name && isSymbol(".", 1) && isSymbol("*", 2)) {
            item.star = true;
            item.starTable = advance().text;
            advance();
            advance();
            return item;
        }
        item.expr = expression();
        // An alias needs AS here; a bare name after an expression is not taken as one, and
        // expectKeyword("FROM") then fails on it.
        if (acceptKeyword("AS")) item.alias = expectName("别名").text;
        return item;
    }

    TableRef tableRef(bool allowAlias) {
        const Token& name = expectName("表名");
        TableRef table{name.text, {}, name.position};
        if (allowAlias) {
            // Only SELECT passes allowAlias. The alias may follow AS or stand bare, and words such
            // as WHERE are Keyword tokens, so they are never taken as an alias.
            if (acceptKeyword("AS")) table.alias = expectName("表的别名").text;
            else if (peek().kind == TokenKind::Name) table.alias = advance().text;
        }
        return table;
    }

    UpdateStatement update() {
        UpdateStatement s;
        advance();
        s.table = tableRef(false);
        expectKeyword("SET");
        do {
            Assignment assignment;
            const Token* column = &expectName("列名");
            // A qualified column t.c is accepted, but only the column name after the dot is kept.
            if (acceptSymbol(".")) column = &expectName("列名");
            assignment.column = column->text;
            assignment.position = column->position;
            expectSymbol("=");
            assignment.value = expression();
            s.assignments.push_back(std::move(assignment));
        } while (acceptSymbol(","));
        if (acceptKeyword("WHERE")) s.where = expression();
        expectEnd();
        s.parameters = std::move(parameters_);
        return s;
    }

    DeleteStatement remove() {
        DeleteStatement s;
        advance();
        // An optional * is allowed, as in DELETE * FROM t.
        acceptSymbol("*");
        expectKeyword("FROM");
        s.table = tableRef(false);
        if (acceptKeyword("WHERE")) s.where = expression();
        expectEnd();
        s.parameters = std::move(parameters_);
        return s;
    }

    InsertStatement insert() {
        InsertStatement s;
        advance();
        expectKeyword("INTO");
        s.table = tableRef(false);
        if (acceptSymbol("(")) {
            do {
                const Token& column = expectName("列名");
                s.columns.push_back({column.text, column.position});
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        // Recorded before VALUES is consumed, so the count-mismatch error points at VALUES;
        // without a column list no count is checked here.
        s.valuesPosition = peek().position;
        expectKeyword("VALUES");
        expectSymbol("(");
        do s.values.push_back(expression());
        while (acceptSymbol(","));
        expectSymbol(")");
        if (!s.columns.empty() && s.columns.size() != s.values.size())
            failAt("INSERT 的列数（" + std::to_string(s.columns.size()) + "）与值的个数（" +
                       std::to_string(s.values.size()) + "）不一致",
                   s.valuesPosition);
        expectEnd();
        s.parameters = std::move(parameters_);
        return s;
    }

    // ---- expressions, loosest binding first ----
    class Nesting {
    public:
        // Counts the guarded recursive entries open on the parser and fails once more than
        // kMaxNesting are open; the destructor gives the level back when the guarded parse
        // returns.
        Nesting(Parser& parser, std::size_t position) : parser_(parser) {
            if (++parser_.nesting_ > kMaxNesting)
                failAt("表达式嵌套太深（超过 " + std::to_string(kMaxNesting) + " 层）", position);
        }
        ~Nesting() { --parser_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Every node is built here. Its depth is one more than its tallest child, and a tree taller
    // than kMaxExpressionDepth is rejected at the position of the node that would exceed the
    // limit.
    template <typename Node>
    ExprPtr make(Node node, std::size_t position, std::initializer_list<const Expr*> children) {
        auto expr = std::make_unique<Expr>();
        expr->depth = heightOf(children);
        if (expr->depth > kMaxExpressionDepth)
            failAt("表达式太复杂（超过 " + std::to_string(kMaxExpressionDepth) + " 层）", position);
        expr->node = std::move(node);
        expr->position = position;
        return expr;
    }

    ExprPtr binary(BinaryOp op, ExprPtr left, ExprPtr right, std::size_t position) {
        // Raw pointers are taken before the unique_ptrs are moved into the node, because the
        // moved-from pointers would be null; the children stay alive inside the node.
        const Expr* l = left.get();
        const Expr* r = right.get();
        return make(Binary{op, std::move(left), std::move(right)}, position, {l, r});
    }

    ExprPtr expression() {
        Nesting guard(*this, peek().position);
        return orExpr();
    }

    // Precedence from loosest to tightest is OR, AND, NOT, comparisons, &, + and -, MOD, \, * and
    // /, unary sign, ^, then primary; each binary level loops, so operators of one level group to
    // the left.
    ExprPtr orExpr() {
        ExprPtr left = andExpr();
        while (isKeyword("OR")) {
            const std::size_t at = advance().position;
            left = binary(BinaryOp::Or, std::move(left), andExpr(), at);
        }
        return left;
    }

    ExprPtr andExpr() {
        ExprPtr left = notExpr();
        while (isKeyword("AND")) {
            const std::size_t at = advance().position;
            left = binary(BinaryOp::And, std::move(left), notExpr(), at);
        }
        return left;
    }

    ExprPtr notExpr() {
        // NOT recurses on itself, so NOT NOT x nests, and its operand is a whole comparison, so
        // NOT a = b means NOT (a = b).
        if (isKeyword("NOT")) {
            const std::size_t at = advance().position;
            Nesting guard(*this, at);
            ExprPtr operand = notExpr();
            const Expr* o = operand.get();
            return make(Unary{UnaryOp::Not, std::move(operand)}, at, {o});
        }
        return comparison();
    }

    // Comparisons also group to the left, so a = b = c parses as (a = b) = c; IS [NOT] NULL, LIKE,
    // IN and BETWEEN chain in the same loop.
    ExprPtr comparison() {
        ExprPtr left = concatenation();
        for (;;) {
            const Token& token = peek();
            const std::size_t at = token.position;
            if (token.kind == TokenKind::Symbol) {
                static const std::pair<const char*, BinaryOp> operators[] = {
                    {"=", BinaryOp::Equal},  {"<>", BinaryOp::NotEqual},     {"<", BinaryOp::Less},
                    {">", BinaryOp::Greater}, {"<=", BinaryOp::LessEqual}, {">=", BinaryOp::GreaterEqual},
                };
                const auto found = std::find_if(std::begin(operators), std::end(operators),
                                                [&](const auto& entry) { return token.text == entry.first; });
                // Any other symbol ends the comparison chain and is left for the caller.
                if (found == std::end(operators)) return left;
                advance();
                left = binary(found->second, std::move(left), concatenation(), at);
                continue;
            }
            if (isKeyword("IS")) {
                advance();
                const bool negated = acceptKeyword("NOT");
                expectKeyword("NULL");
                const Expr* l = left.get();
                left = make(IsNull{std::move(left), negated}, at, {l});
                continue;
            }
            bool negated = false;
            // NOT is consumed here only when LIKE, IN or BETWEEN follows it; otherwise it is left
            // alone.
            if (isKeyword("NOT") && (isKeyword("LIKE", 1) || isKeyword("IN", 1) || isKeyword("BETWEEN", 1))) {
                advance();
                negated = true;
            }
            if (acceptKeyword("LIKE")) {
                ExprPtr pattern = concatenation();
                const Expr* l = left.get();
                const Expr* p = pattern.get();
                left = make(Like{std::move(left), std::move(pattern), negated}, at, {l, p});
            } else if (acceptKeyword("IN")) {
                expectSymbol("(");
                InList list{std::move(left), {}, negated};
                do list.items.push_back(expression());
                while (acceptSymbol(","));
                expectSymbol(")");
                // An initializer list cannot hold a variable number of items, so a probe node with
                // the tallest operand's depth stands in for them; for x IN (1, 2+3) the height is
                // 2 and the node's depth is 3.
                std::uint32_t height = list.value->depth;
                for (const ExprPtr& item : list.items) height = std::max(height, item->depth);
                Expr probe;
                probe.depth = height;
                left = make(std::move(list), at, {&probe});
            } else if (acceptKeyword("BETWEEN")) {
                // The bounds are parsed at the concatenation level so that their AND is not read
                // as logical AND: x BETWEEN 1 AND 2 AND y is (x BETWEEN 1 AND 2) AND y.
                ExprPtr low = concatenation();
                expectKeyword("AND");
                ExprPtr high = concatenation();
                const Expr* v = left.get();
                const Expr* lo = low.get();
                const Expr* hi = high.get();
                left = make(Between{std::move(left), std::move(low), std::move(high), negated}, at, {v, lo, hi});
            } else {
                return left;
            }
        }
    }

    ExprPtr concatenation() {
        ExprPtr left = additive();
        while (isSymbol("&")) {
            const std::size_t at = advance().position;
            left = binary(BinaryOp::Concat, std::move(left), additive(), at);
        }
        return left;
    }

    ExprPtr additive() {
        ExprPtr left = modulo();
        while (isSymbol("+") || isSymbol("-")) {
            const Token& token = advance();
            const BinaryOp op = token.text == "+" ? BinaryOp::Add : BinaryOp::Subtract;
            left = binary(op, std::move(left), modulo(), token.position);
        }
        return left;
    }

    ExprPtr modulo() {
        ExprPtr left = integerDivision();
        while (isKeyword("MOD")) {
            const std::size_t at = advance().position;
            left = binary(BinaryOp::Mod, std::move(left), integerDivision(), at);
        }
        return left;
    }

    ExprPtr integerDivision() {
        ExprPtr left = multiplicative();
        while (isSymbol("\\")) {
            const std::size_t at = advance().position;
            left = binary(BinaryOp::IntDivide, std::move(left), multiplicative(), at);
        }
        return left;
    }

    ExprPtr multiplicative() {
        ExprPtr left = unary();
        while (isSymbol("*") || isSymbol("/")) {
            const Token& token = advance();
            const BinaryOp op = token.text == "*" ? BinaryOp::Multiply : BinaryOp::Divide;
            left = binary(op, std::move(left), unary(), token.position);
        }
        return left;
    }

    // Unary minus binds looser than ^, as in -2^2 = -4.
    ExprPtr unary() {
        if (isSymbol("-") || isSymbol("+")) {
            const Token& token = advance();
            Nesting guard(*this, token.position);
            const UnaryOp op = token.text == "-" ? UnaryOp::Negate : UnaryOp::Plus;
            ExprPtr operand = unary();
            const Expr* o = operand.get();
            return make(Unary{op, std::move(operand)}, token.position, {o});
        }
        return power();
    }

    ExprPtr power() {
        ExprPtr left = primary();
        // ^ also groups to the left, so 2^3^2 is (2^3)^2 = 64.
        while (isSymbol("^")) {
            const std::size_t at = advance().position;
            ExprPtr right;
            // A single sign may come before the exponent, as in 2^-1. It applies only to the next
            // primary, and a second sign fails in primary.
            if (isSymbol("-") || isSymbol("+")) {
                const Token& sign = advance();
                Nesting guard(*this, sign.position);
                ExprPtr operand = primary();
                const Expr* o = operand.get();
                right = make(Unary{sign.text == "-" ? UnaryOp::Negate : UnaryOp::Plus, std::move(operand)},
                             sign.position, {o});
            } else {
                right = primary();
            }
            left = binary(BinaryOp::Power, std::move(left), std::move(right), at);
        }
        return left;
    }

    ExprPtr primary() {
        const Token& token = peek();
        const std::size_t at = token.position;
        switch (token.kind) {
        case TokenKind::Integer: {
            advance();
            std::int64_t value = 0;
            // A literal too large for int64, such as 9223372036854775808, fails from_chars and
            // becomes a double instead.
            auto [end, error] = std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
            if (error == std::errc()) return make(Literal{value}, at, {});
            return make(Literal{std::strtod(token.text.c_str(), nullptr)}, at, {});
        }
        case TokenKind::Real:
            advance();
            return make(Literal{std::strtod(token.text.c_str(), nullptr)}, at, {});
        case TokenKind::Text:
            advance();
            return make(Literal{token.text}, at, {});
        case TokenKind::Parameter:
            advance();
            // Parameters are numbered from zero in the order they appear in the text, across all
            // clauses.
            parameters_.positions.push_back(at);
            return make(ParameterRef{parameters_.positions.size() - 1}, at, {});
        case TokenKind::Keyword:
            if (acceptKeyword("NULL")) return make(Literal{jet::Value{}}, at, {});
            if (acceptKeyword("TRUE")) return make(Literal{true}, at, {});
            if (acceptKeyword("FALSE")) return make(Literal{false}, at, {});
            unexpected("表达式");
        case TokenKind::Symbol:
            // Parentheses return the inner expression itself with no wrapping node, so they add no
            // depth, though the Nesting guard in expression() still counts them.
            if (acceptSymbol("(")) {
                ExprPtr inner = expression();
                expectSymbol(")");
                return inner;
            }
            unexpected("表达式");
        case TokenKind::Name:
            return nameOrCall();
        case TokenKind::End:
            unexpected("表达式");
        }
        unexpected("表达式");
    }

    ExprPtr nameOrCall() {
        const Token& name = advance();
        // A bracketed name is never treated as a function name, so [f](x) is not a call.
        if (!name.bracketed && isSymbol("(")) {
            advance();
            Nesting guard(*this, name.position);
            FunctionCall call{name.text, {}};
            std::uint32_t height = 0;
            // Only Count(*) takes a star argument, with the name matched through compareText; f()
            // gives an empty argument list.
            if (isSymbol("*") && isSymbol(")", 1) && compareText(name.text, "Count") == 0) {
                advance();
                call.starArgument = true;
            } else if (!isSymbol(")")) {
                do {
                    call.arguments.push_back(expression());
                    height = std::max(height, call.arguments.back()->depth);
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
            // Uses the same probe as IN, so the call's depth is one more than its deepest
            // argument, or 1 with no arguments.
            Expr probe;
            probe.depth = height;
            return make(std::move(call), name.position, {&probe});
        }
        if (acceptSymbol(".")) {
            const Token& column = expectName("列名");
            return make(ColumnRef{name.text, column.text}, name.position, {});
        }
        // An unqualified column carries an empty table part.
        return make(ColumnRef{{}, name.text}, name.position, {});
    }

    // tokens_ always ends with End, and index_ never passes it; nesting_ counts live Nesting
    // guards; parameters_ collects ? positions until a statement takes them.
    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    std::size_t nesting_ = 0;
    Parameters parameters_;
};

}  // namespace

Statement parseStatement(std::string_view utf8) { return Parser(utf8).statement(); }

SelectStatement parseSelect(std::string_view utf8) {
    Statement statement = parseStatement(utf8);
    // Moves the SELECT out of the variant; any other kind of statement is rejected with
    // EngineError.
    if (auto* select = std::get_if<SelectStatement>(&statement)) return std::move(*select);
    throw EngineError("此处需要 SELECT 语句，却是更改数据的语句");
}

}  // namespace ado::sql
