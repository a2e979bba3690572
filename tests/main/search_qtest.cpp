// The search box on the real main window: each change of its text runs one statement on the question-bank
// query at once, and the views follow; the status line never changes.
#include "main_window_fixture.h"

#include "search/search_statement.h"
#include "vcl/data/ado_query.h"
#include "vcl/data/data_link.h"
#include "vcl/data/data_source.h"
#include "vcl/widgets/db_grid.h"
#include "vcl/widgets/db_memo.h"
#include "vcl/widgets/edit.h"
#include "vcl/widgets/status_bar.h"

#include <QLineEdit>

#include <algorithm>

namespace {

using testing_support::MainWindowTest;
using Questions = std::vector<std::optional<std::string>>;

// Fifteen questions, including one Null and one empty text. They mix letter case, straight and
// doubled quotes, a full-width comma, traditional characters and a percent sign, so each search
// case below has both hits and near misses.
const Questions kBank = {
    "Apple pie",       "apple tart",  "BANANA split",  "题库查询",      "他说\"你好\"", "a \"\"pair\"\"",
    "it':s here",      " leading",    "nospace",       std::nullopt,    "",             "100% sure",
    "全角，逗号",      "half,comma",  "題庫 traditional",
};

// Types the text into the search box, one key press per character, as the user does.
void typeInto(QLineEdit* edit, const QString& text)
{
    // ASCII characters go through keyClick. Any other character has no key code, so it is sent as
    // Key_unknown carrying the character as its text.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The 题目 of every row of the open query, in order.
std::vector<std::string> listedQuestions(const vcl::TADOQuery& query)
{
    // An inactive query, or one without a 题目 field, gives an empty list. A Null value is listed as
    // "<null>".
    std::vector<std::string> rows;
    if (!query.Active())
        return rows;
    const vcl::TField* field = query.FindField("题目");
    if (!field)
        return rows;
    for (int row = 0; row < query.RecordCount(); ++row)
        rows.push_back(query.valueAt(row, *field).value_or("<null>"));
    return rows;
}

// Notes what happens to the query, in order: its closing and opening, and each change of its statement.
class QueryLog : public vcl::TDataLink {
public:
    // A data link on the form's ds1 that logs the query's open/close changes and its statement
    // changes. wasActive_ starts from the query's state, so only real transitions are logged.
    explicit QueryLog(TForm1& form) : query_(*form.qry1), wasActive_(form.qry1->Active())
    {
        SetDataSource(form.ds1);
        previousStatementChange_ = query_.SQL().OnChange;
        query_.SQL().OnChange = [this] {
            entries.push_back(std::string(query_.Active() ? "open " : "closed ") + "sql=" +
                              (query_.SQL().Count() ? query_.SQL()[0] : std::string("<none>")));
            // The handler that was there before still runs after the entry is logged, so the
            // form's own reaction to the statement change is kept.
            if (previousStatementChange_)
                previousStatementChange_();
        };
    }
    // The previous handler is put back. The destructor uses query_, so the form must outlive the
    // log.
    ~QueryLog() override { query_.SQL().OnChange = previousStatementChange_; }

    std::vector<std::string> entries;

protected:
    // Notifications that do not change the open state are not logged.
    void ActiveChanged() override
    {
        if (Active() != wasActive_)
            entries.push_back(Active() ? "opened" : "closed");
        wasActive_ = Active();
    }

private:
    vcl::TADOQuery& query_;
    bool wasActive_;
    std::function<void()> previousStatementChange_;
};

class SearchTest : public MainWindowTest {
protected:
    // With the bank present, starting must raise no box.
    void startWith(const Questions& questions)
    {
        writeBank(questions);
        buildMainWindow();
        showMainWindow();
        ASSERT_TRUE(boxes_.boxes().empty());
    }
    QLineEdit* searchBox() const { return Form1->edt1->lineEdit(); }
};

struct SearchCase {
    const char* label;
    QString typed;
    std::vector<std::string> listed;
};

class SearchResults : public SearchTest, public testing::WithParamInterface<SearchCase> {};

// The text typed key by key must appear in the box unchanged. The query must hold exactly one
// statement line, built by statementFor, and list the expected rows in file order.
TEST_P(SearchResults, ListTheQuestionsContainingTheText)
{
    startWith(kBank);
    typeInto(searchBox(), GetParam().typed);
    // The streamed message is evaluated only on failure, so front() is reached only when a box
    // exists.
    EXPECT_TRUE(boxes_.boxes().empty()) << boxes_.boxes().front().text;
    EXPECT_EQ(Form1->edt1->Text(), GetParam().typed.toStdString());
    EXPECT_EQ(Form1->qry1->SQL().Count(), 1);
    EXPECT_EQ(Form1->qry1->SQL()[0], search::statementFor(GetParam().typed.toStdString()));
    EXPECT_EQ(listedQuestions(*Form1->qry1), GetParam().listed);
}

// In "letter_case_ignored", "a" finds 8 rows: the Null and empty questions never match, and "題庫
// traditional" matches through its Latin letters. "题库" misses "題庫", because the characters differ.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchResults,
    testing::Values(
        SearchCase{"letter_case_ignored", "a",
                   {"Apple pie", "apple tart", "BANANA split", "a \"\"pair\"\"", " leading", "nospace",
                    "half,comma", "題庫 traditional"}},
        SearchCase{"two_letters", "ap", {"Apple pie", "apple tart"}},
        SearchCase{"capitals_find_what_lower_case_finds", "APPLE", {"Apple pie", "apple tart"}},
        SearchCase{"one_blank_is_not_empty", " ",
                   {"Apple pie", "apple tart", "BANANA split", "a \"\"pair\"\"", "it':s here", " leading",
                    "100% sure", "題庫 traditional"}},
        SearchCase{"chinese_exactly", "题库", {"题库查询"}},
        SearchCase{"full_width_comma_is_not_a_comma", "，", {"全角，逗号"}},
        SearchCase{"percent_stands_for_itself", "%", {"100% sure"}},
        SearchCase{"nothing_found", "zzz", {}},
        // A double quote is a character of the text: one lists the questions that hold one ...
        SearchCase{"one_double_quote", "\"", {"他说\"你好\"", "a \"\"pair\"\""}},
        // ... and two adjacent ones the questions that hold two.
        SearchCase{"two_double_quotes", "\"\"", {"a \"\"pair\"\""}},
        // Text that would close the literal and add a condition is searched for as it stands.
        SearchCase{"quote_cannot_change_the_statement", "x\") or (\"1\"=\"1", {}},
        SearchCase{"apostrophe_then_colon", "':", {"it':s here"}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.label); });

// Each text change gives four entries, in this order: close, statement cleared, statement set,
// open. Erasing the last character sets the unfiltered statement "select 题目 from tiku".
TEST_F(SearchTest, EachChangeRunsCloseClearAddOpenOnce)
{
    startWith(kBank);
    QueryLog log(*Form1);
    typeInto(searchBox(), "a");
    typeInto(searchBox(), "b");
    const std::string a = search::statementFor("a");
    const std::string ab = search::statementFor("ab");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"closed", "closed sql=<none>", "closed sql=" + a, "opened",
                                                     "closed", "closed sql=<none>", "closed sql=" + ab, "opened"}));
    log.entries.clear();
    QTest::keyClick(searchBox(), Qt::Key_Backspace);
    QTest::keyClick(searchBox(), Qt::Key_Backspace);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"closed", "closed sql=<none>", "closed sql=" + a, "opened",
                                                     "closed", "closed sql=<none>",
                                                     "closed sql=select 题目 from tiku", "opened"}));
}

// Moving the caret and extending the selection leave the text unchanged, so no entry is logged.
TEST_F(SearchTest, MovingTheCaretRunsNoStatement)
{
    startWith(kBank);
    typeInto(searchBox(), "ap");
    QueryLog log(*Form1);
    QTest::keyClick(searchBox(), Qt::Key_Left);
    QTest::keyClick(searchBox(), Qt::Key_Home);
    QTest::keyClick(searchBox(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(log.entries.empty());
}

// Emptying the box lists the whole bank in file order, with the Null shown as "<null>". The status
// line keeps the count of 15 throughout.
TEST_F(SearchTest, EmptyingTheBoxBringsBackTheWholeBankAndTheStatusLineNeverChanges)
{
    startWith(kBank);
    const std::string statusLine = Form1->StatusBar1->Panels()[0]->Text();
    EXPECT_EQ(statusLine, "数据库中共有问题： 15 条");
    typeInto(searchBox(), "zzz");
    EXPECT_EQ(Form1->StatusBar1->Panels()[0]->Text(), statusLine);
    searchBox()->selectAll();
    QTest::keyClick(searchBox(), Qt::Key_Delete);
    EXPECT_EQ(Form1->qry1->SQL()[0], "select 题目 from tiku");
    std::vector<std::string> all;
    for (const auto& question : kBank)
        all.push_back(question.value_or("<null>"));
    EXPECT_EQ(listedQuestions(*Form1->qry1), all);
    EXPECT_EQ(Form1->StatusBar1->Panels()[0]->Text(), statusLine);
}

// Only "apple tart" holds "tart": the memo shows it, and the grid shows one current row. The caret
// stays after the four typed characters, in the focused box.
TEST_F(SearchTest, ViewsShowTheFirstFoundQuestion)
{
    startWith(kBank);
    typeInto(searchBox(), "tart");
    EXPECT_EQ(Form1->DBMemo1->Text(), "apple tart");
    EXPECT_EQ(Form1->dbgrd1->indicator(), vcl::GridIndicator::Current);
    EXPECT_EQ(Form1->dbgrd1->rowsOnScreen(), 1);
    // The search box keeps its text, caret and focus.
    EXPECT_EQ(QApplication::focusWidget(), searchBox());
    EXPECT_EQ(searchBox()->cursorPosition(), 4);
}

// A search with no hits leaves the query open with zero records and raises no box.
TEST_F(SearchTest, ViewsAreEmptyWhenNothingIsFound)
{
    startWith(kBank);
    typeInto(searchBox(), "zzz");
    EXPECT_TRUE(Form1->qry1->Active());
    EXPECT_EQ(Form1->qry1->RecordCount(), 0);
    EXPECT_EQ(Form1->DBMemo1->Text(), "");
    EXPECT_EQ(Form1->dbgrd1->rowsOnScreen(), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
}

// Starting without a bank raises two boxes. The bank is written afterwards; the first search then
// opens it without a new box. It also writes the status line, counting all 15 rows rather than the
// one match.
TEST_F(SearchTest, AfterAStartWithoutTheBankTheFirstSearchFindsItOnceItIsThere)
{
    buildMainWindow();
    showMainWindow();
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    writeBank(kBank);
    typeInto(searchBox(), "pie");
    EXPECT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(listedQuestions(*Form1->qry1), (std::vector<std::string>{"Apple pie"}));
    EXPECT_EQ(Form1->DBMemo1->Text(), "Apple pie");
    // The status line is written now, with the whole bank's count, not the matches'.
    EXPECT_EQ(Form1->StatusBar1->Panels()[0]->Text(), "数据库中共有问题： 15 条");
}

// The failed "x" adds a third box and leaves the status line empty. Backspace runs the unfiltered
// statement on the now-present bank and writes 15. Ctrl+Delete answered OK adds the confirmation
// box and brings the count to 14; a later search keeps 14.
TEST_F(SearchTest, AfterAStartWithoutTheBankTheStatusLineIsWrittenOnceAndFollowsDeletions)
{
    buildMainWindow();
    showMainWindow();
    typeInto(searchBox(), "x");
    ASSERT_EQ(boxes_.boxes().size(), 3u) << "two at start, one for the failed search";
    EXPECT_EQ(Form1->StatusBar1->Panels()[0]->Text(), "");
    writeBank(kBank);
    QTest::keyClick(searchBox(), Qt::Key_Backspace);  // the whole bank opens
    EXPECT_EQ(Form1->StatusBar1->Panels()[0]->Text(), "数据库中共有问题： 15 条");
    boxes_.setPress("OK");
    Form1->dbgrd1->SetFocus();
    QTest::keyClick(Form1->dbgrd1->view(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes_.boxes().size(), 4u);
    EXPECT_EQ(Form1->StatusBar1->Panels()[0]->Text(), "数据库中共有问题： 14 条");
    typeInto(searchBox(), "apple");
    EXPECT_EQ(Form1->StatusBar1->Panels()[0]->Text(), "数据库中共有问题： 14 条") << "a search does not count again";
}

// The failed search's box repeats the text of the first start-up box, with the application's title
// as caption. The query stays closed with the statement still set, and the views stay empty.
TEST_F(SearchTest, AFailedSearchShowsTheErrorBoxAndLeavesTheViewsEmpty)
{
    buildMainWindow();
    showMainWindow();
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    const std::string engineMessage = boxes_.boxes()[0].text;
    typeInto(searchBox(), "x");
    ASSERT_EQ(boxes_.boxes().size(), 3u);
    EXPECT_EQ(boxes_.boxes()[2].text, engineMessage);
    EXPECT_EQ(boxes_.boxes()[2].caption, vcl::Application->Title());
    EXPECT_FALSE(Form1->qry1->Active());
    EXPECT_EQ(Form1->qry1->SQL()[0], search::statementFor("x"));
    EXPECT_EQ(Form1->edt1->Text(), "x");
    EXPECT_EQ(Form1->DBMemo1->Text(), "");
    EXPECT_EQ(Form1->dbgrd1->indicator(), vcl::GridIndicator::None);
    // The caret is back in the search box, and the next change runs again.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == searchBox(); }, 2000));
    typeInto(searchBox(), "y");
    EXPECT_EQ(boxes_.boxes().size(), 4u);
}

}  // namespace
