// The result list: what it draws in each state of its dataset, its marks, highlight and scroll bar,
// that it reads only the rows on screen, and how the wheel and the keys move its current row.
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "memory_dataset.h"
#include "test_window.h"
#include "vcl/data/data_source.h"
#include "vcl/widgets/db_grid.h"
#include "vcl/widgets/edit.h"
#include "vcl/widgets/grid_indicator.h"
#include "vcl/widgets/one_line_text.h"

using namespace vcl;
using testing_support::MemoryDataSet;
using testing_support::renderImage;
using testing_support::TestWindow;

namespace {

// The window's result list as the main window sets it up.
struct ListOnWindow {
    // Declared first because members are built in declaration order, so the window already exists
    // when the source and the grid are created with it as their parent.
    TestWindow window;
    TDataSource* source = new TDataSource(&window);
    TDBGrid* grid = new TDBGrid(&window);

    ListOnWindow()
    {
        grid->SetName("dbgrd1");
        // The 241-pixel height is what the capacity checks below divide into rows, so changing it
        // changes how many rows fit on screen.
        grid->SetBounds(22, 10, 609, 241);
        grid->Font().SetName("宋体");
        // A negative height sets the character height in pixels; the row-height test derives its
        // numbers from this font's metrics.
        grid->Font().SetHeight(-14);
        grid->Font().SetCharset(GB2312_CHARSET);
        grid->Font().SetColor(clBlack);
        grid->TitleFont().SetName("宋体");
        grid->TitleFont().SetHeight(-12);
        grid->TitleFont().SetCharset(GB2312_CHARSET);
        grid->TitleFont().SetColor(clBlack);
        using enum TDBGridOption;
        grid->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                          dgConfirmDelete, dgCancelOnExit});
        TColumn* column = grid->Columns().Add();
        column->SetFieldName("题目");
        // The column is wider than the 609-pixel list, so a long row's text can run to the list's
        // right edge, which the long-text test relies on.
        column->SetWidth(909);
        grid->SetDataSource(source);
    }
    // The data set is attached before it is opened so that the grid receives the open
    // notification. The closed-state test attaches without calling this, so the grid never sees an
    // open.
    void show(TDataSet& data)
    {
        source->SetDataSet(&data);
        data.Open();
    }
    // Renders the grid's view to an image; the tests compare pixels of these images against the
    // mark patterns and the window and highlight colours.
    QImage image() const { return renderImage(grid->view()); }
    // The top-left corner of the cells, inside the list's border.
    QPoint origin() const { return grid->view()->contentsRect().topLeft(); }
    // Where the indicator mark of the row on screen goes.
    QPoint markAt(int row) const
    {
        // Rows are counted on screen from 0, below the title row. One pixel is taken off the cell
        // for the row line, and the mark is centred vertically in the rest. For example, with a
        // 16-pixel title row and 18-pixel data rows, row 1 starts at y = 34 and its cell is 17
        // pixels high. The mark is right-aligned so that its last column lies one pixel left of x
        // = 11.
        const int y = grid->titleRowHeight() + row * grid->dataRowHeight();
        const int cellHeight = grid->dataRowHeight() - 1;
        return origin() + QPoint(11 - 1 - indicatorMarkWidth, y + (cellHeight - indicatorMarkHeight) / 2);
    }
    // A point inside the data cell of a row on screen, right of any text.
    QPoint cellPoint(int row) const
    {
        // The y offset of 3 keeps the point below the row's top line. With 16-pixel titles and
        // 18-pixel rows, row 2 gives y = 16 + 36 + 3 = 55.
        return origin() + QPoint(500, grid->titleRowHeight() + row * grid->dataRowHeight() + 3);
    }
};

// Numbers the row texts from 1, so the first row reads 第1题. The scrolling and key tests pick rows
// by these RecNo values.
std::vector<std::optional<std::string>> numbered(int count)
{
    std::vector<std::optional<std::string>> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back("第" + std::to_string(i) + "题");
    return rows;
}

MemoryDataSet::Source numberedSource()
{
    // Computes a row's text from its 0-based index when it is asked for, giving the same texts as
    // numbered(). The second argument is ignored.
    return [](int row, int) { return std::optional<std::string>("第" + std::to_string(row + 1) + "题"); };
}

// Whether the image shows exactly this mark (or no mark) at the point, in the button-text colour.
bool showsMark(const QImage& image, QPoint at, GridIndicator mark)
{
    // With no pattern for the mark, every pixel counts as unset, so the check passes only if no
    // pixel in the mark's box has the ink colour.
    const auto rows = indicatorMarkRows(mark);
    const QRgb ink = toQColor(clBtnText).rgb();
    for (int y = 0; y < indicatorMarkHeight; ++y)
        for (int x = 0; x < indicatorMarkWidth; ++x) {
            const bool set = !rows.empty() && rows[static_cast<std::size_t>(y)][x] == '#';
            // Checks both directions: every '#' pixel must be ink and every other pixel must not
            // be, so a different mark drawn in the same place also fails.
            if ((image.pixel(at + QPoint(x, y)) == ink) != set)
                return false;
        }
    return true;
}

}  // namespace

TEST(DBGridLayout, RowHeightsFollowTheFonts)
{
    ListOnWindow list;
    const int rowText = QFontMetrics(list.grid->Font().toQFont()).height();
    const int titleText = QFontMetrics(list.grid->TitleFont().toQFont()).height();
    // Each data row is the font's text height plus 3, plus 1 for the row line. The title row is
    // its own font's height plus 4.
    EXPECT_EQ(list.grid->dataRowHeight(), rowText + 3 + 1);
    EXPECT_EQ(list.grid->titleRowHeight(), titleText + 4);
    // Whole rows below the title row, inside the 2-pixel border.
    EXPECT_EQ(list.grid->visibleRowCapacity(), (241 - 4 - list.grid->titleRowHeight()) / list.grid->dataRowHeight());
}

TEST(DBGridLayout, SongFaceGivesTheDesignedRowsOnScreen)
{
    ListOnWindow list;
    const QString family = QFontInfo(list.grid->Font().toQFont()).family();
    // The fixed pixel counts below hold only for the metrics of the two faces named here, so the
    // test is skipped when the font resolves to any other family.
    if (!family.contains("UMing") && !family.contains("SimSun"))
        GTEST_SKIP() << "no Song face with SimSun's metrics is installed (got " << family.toStdString() << ")";
    EXPECT_EQ(list.grid->dataRowHeight(), 18);
    EXPECT_EQ(list.grid->titleRowHeight(), 16);
    // From the layout formula, (241 - 4 - 16) / 18 = 221 / 18, which truncates to 12 whole rows.
    EXPECT_EQ(list.grid->visibleRowCapacity(), 12);
}

TEST(DBGridStates, ClosedShowsOneBlankRowWithoutMark)
{
    ListOnWindow list;
    MemoryDataSet data("题目", numbered(3));
    // The data set is attached but never opened, so the grid stays in its closed state.
    list.source->SetDataSet(&data);
    EXPECT_EQ(list.grid->indicator(), GridIndicator::None);
    EXPECT_EQ(list.grid->rowsOnScreen(), 0);
    EXPECT_FALSE(list.grid->scrollInfo().visible);
    const QImage image = list.image();
    EXPECT_TRUE(showsMark(image, list.markAt(0), GridIndicator::None));
    // A closed list must not read any row, not even to fill the one blank row it draws.
    EXPECT_EQ(data.reads, 0);
}

TEST(DBGridStates, EmptyResultShowsTheTriangleOnOneBlankRow)
{
    ListOnWindow list;
    MemoryDataSet data("题目", {});
    list.show(data);
    // Even with no rows, an open data set puts the current-row triangle on the first blank row.
    // The row below it stays unmarked.
    EXPECT_EQ(list.grid->indicator(), GridIndicator::Current);
    EXPECT_EQ(list.grid->rowsOnScreen(), 0);
    const QImage image = list.image();
    EXPECT_TRUE(showsMark(image, list.markAt(0), GridIndicator::Current));
    EXPECT_TRUE(showsMark(image, list.markAt(1), GridIndicator::None));
}

TEST(DBGridStates, OpenMarksTheFirstRowAtTheTopAfterEveryOpen)
{
    ListOnWindow list;
    MemoryDataSet data("题目", numbered(50));
    list.show(data);
    // Moving near the end scrolls the list so that row 40 is on screen. The reopen that follows
    // must reset this scroll.
    data.MoveTo(40);
    EXPECT_GT(list.grid->topRecord(), 0);
    data.Close();
    data.Open();
    EXPECT_EQ(list.grid->topRecord(), 0);
    // With 50 rows, which is more than fit on screen, the list fills all its row slots after the
    // reopen.
    EXPECT_EQ(list.grid->rowsOnScreen(), list.grid->visibleRowCapacity());
    const QImage image = list.image();
    EXPECT_TRUE(showsMark(image, list.markAt(0), GridIndicator::Current));
    EXPECT_TRUE(showsMark(image, list.markAt(1), GridIndicator::None));
}

TEST(DBGridStates, MarksFollowTheStateOfTheCurrentRow)
{
    ListOnWindow list;
    MemoryDataSet data("题目", numbered(5));
    list.show(data);
    data.Next();
    data.Next();
    // After two calls to Next the current row is RecNo 3, which is screen row 2 while the top
    // record is 0.
    EXPECT_TRUE(showsMark(list.image(), list.markAt(2), GridIndicator::Current));
    data.Edit();
    EXPECT_EQ(list.grid->indicator(), GridIndicator::Editing);
    EXPECT_TRUE(showsMark(list.image(), list.markAt(2), GridIndicator::Editing));
    data.Cancel();
    EXPECT_TRUE(showsMark(list.image(), list.markAt(2), GridIndicator::Current));
    data.Insert();
    EXPECT_EQ(list.grid->indicator(), GridIndicator::Inserting);
    // An inserted row need not appear at the old position, so its screen row is found from the
    // current row minus the top record.
    const int row = data.currentRow() - list.grid->topRecord();
    EXPECT_TRUE(showsMark(list.image(), list.markAt(row), GridIndicator::Inserting));
}

TEST(DBGridStates, ANewRowOnAnEmptyResultShowsTheAsterisk)
{
    ListOnWindow list;
    MemoryDataSet data("题目", {});
    list.show(data);
    data.Edit();  // on an empty result this starts a new row
    EXPECT_EQ(list.grid->indicator(), GridIndicator::Inserting);
    EXPECT_EQ(list.grid->rowsOnScreen(), 1);
    EXPECT_TRUE(showsMark(list.image(), list.markAt(0), GridIndicator::Inserting));
}

TEST(DBGridHighlight, OnlyWhileTheListHasTheFocus)
{
    ListOnWindow list;
    auto* edit = new TEdit(&list.window);
    edit->SetBounds(160, 261, 473, 20);
    MemoryDataSet data("题目", numbered(5));
    list.show(data);
    data.Next();
    list.window.showActive();
    // The colours are compared as whole RGB values, so a row counts as highlighted only when the
    // sampled pixel has exactly the highlight colour.
    const QRgb window = toQColor(clWindow).rgb();
    const QRgb highlight = toQColor(clHighlight).rgb();
    // If the two colours were equal, the pixel checks below could not tell a highlighted row from
    // a plain one.
    ASSERT_NE(window, highlight);

    edit->SetFocus();
    QImage image = list.image();
    // With the focus on the edit, the current row is drawn in the window colour but still carries
    // its triangle.
    EXPECT_EQ(image.pixel(list.cellPoint(1)), window);
    EXPECT_TRUE(showsMark(image, list.markAt(1), GridIndicator::Current));

    list.grid->SetFocus();
    ASSERT_TRUE(list.grid->Focused());
    image = list.image();
    EXPECT_EQ(image.pixel(list.cellPoint(1)), highlight);
    // Only the current row takes the highlight; the rows above and below it keep the window
    // colour.
    EXPECT_EQ(image.pixel(list.cellPoint(0)), window);
    EXPECT_EQ(image.pixel(list.cellPoint(2)), window);
}

TEST(DBGridText, EachLineBreakOfARowsTextShowsAsOneBlank)
{
    ListOnWindow withBlanks, withBreaks, firstLineOnly;
    MemoryDataSet blanks("题目", {"A. 选项一 B. 选项二 C. 选项三", " 以换行开头"});
    MemoryDataSet breaks("题目", {"A. 选项一\r\nB. 选项二\nC. 选项三", "\r\n以换行开头"});
    MemoryDataSet firstLine("题目", {"A. 选项一", ""});
    withBlanks.show(blanks);
    withBreaks.show(breaks);
    firstLineOnly.show(firstLine);
    // Every break, whether CRLF, LF or at the very start, must draw exactly like the single blank
    // in the same place.
    EXPECT_EQ(withBreaks.image(), withBlanks.image());
    // The text after the first break is still drawn, so the row is not cut off at that break.
    EXPECT_NE(withBreaks.image(), firstLineOnly.image());
}

TEST(DBGridText, AVeryLongRowShowsAsMuchAsTheListIsWide)
{
    // Narrow letters and line breaks: what is drawn of a long text reaches the list's right edge.
    std::string longText;
    // There are 300 pieces of six characters each, narrow letters and a CRLF, so the text is far
    // wider than the list even after each break becomes a blank.
    for (int i = 0; i < 300; ++i)
        longText += "il1.\r\n";
    ListOnWindow list;
    MemoryDataSet data("题目", {longText + "中文结尾"});
    list.show(data);
    const QImage image = list.image();
    const QRgb window = toQColor(clWindow).rgb();
    const int top = list.origin().y() + list.grid->titleRowHeight();
    const int right = list.grid->view()->contentsRect().right();
    int inked = 0;
    // Scans the last 25 pixel columns of the first data row, stopping short of its row line, and
    // requires more than 10 pixels that are not the window colour.
    for (int x = right - 24; x <= right; ++x)
        for (int y = top; y < top + list.grid->dataRowHeight() - 1; ++y)
            inked += image.pixel(x, y) != window;
    EXPECT_GT(inked, 10) << "the text stops short of the right edge";
}

TEST(DBGridText, OneLineTextKeepsWhatACellCanShow)
{
    struct Case {
        const char* text;
        qsizetype maxLength;
        const char* line;
    };
    // Each lone CR, CRLF pair and lone LF becomes one blank, and -1 sets no limit. The limit is
    // applied to the converted text and measured in UTF-16 units, so each emoji costs 2 and a
    // three-byte UTF-8 character costs 1. In the fourth case, CRLF becomes one blank, so "ab " is
    // exactly 3 units.
    const Case cases[] = {
        {"第一行\r\n第二行", -1, "第一行 第二行"},
        {"\r\r\n\n", -1, "   "},
        {"中文中文", 2, "中文"},
        {"ab\r\ncd", 3, "ab "},
        {"😀😀x", 4, "😀😀"},            // two units each
        {"中中中中中中中中中中", 9, "中中中中中中中中中"},  // three bytes each: the prefix is long enough
        {"abc", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oneLineText(c.text, c.maxLength), QString::fromUtf8(c.line)) << c.text << " " << c.maxLength;
}

TEST(DBGridText, LongTextColumnsShowTheirTextNotAPlaceholder)
{
    ListOnWindow asText, asMemo, asPlaceholder;
    MemoryDataSet text("题目", {"下列哪个是质数"});
    MemoryDataSet memo("题目", {"下列哪个是质数"}, TFieldType::ftMemo);
    // Holds the placeholder itself as plain text, so its image shows what a placeholder would look
    // like for comparison.
    MemoryDataSet placeholder("题目", {"(MEMO)"});
    asText.show(text);
    asMemo.show(memo);
    asPlaceholder.show(placeholder);
    // A memo-typed field must draw exactly like a string field with the same text.
    EXPECT_EQ(asText.image(), asMemo.image());
    EXPECT_NE(asMemo.image(), asPlaceholder.image());
}

TEST(DBGridText, TextStartsTwoPixelsIntoTheCell)
{
    ListOnWindow list;
    MemoryDataSet data("题目", {"ＩＩＩＩ"});
    list.show(data);
    const QImage image = list.image();
    const int top = list.grid->titleRowHeight();
    // The cell's left edge is taken as 12 pixels from the origin, and the title row is skipped.
    const QPoint cell = list.origin() + QPoint(12, top);
    const QRgb window = toQColor(clWindow).rgb();
    // Nothing of the text left of or above the 2-pixel margin; something right after it.
    bool inked = false;
    for (int y = 0; y < list.grid->dataRowHeight() - 1; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool ink = image.pixel(cell + QPoint(x, y)) != window;
            // The first two columns and rows of the cell must stay the window colour. Ink anywhere
            // in the 40-pixel strip shows the text was drawn.
            if (x < 2 || y < 2) {
                EXPECT_FALSE(ink) << "at " << x << "," << y;
            }
            inked = inked || ink;
        }
    EXPECT_TRUE(inked);
}

TEST(DBGridText, TitleRowReadsTheFieldName)
{
    ListOnWindow named, other;
    // No data set is shown in either list, so the only difference between the two images is the
    // field name in the title row.
    other.grid->Columns()[0]->SetFieldName("答案");
    EXPECT_NE(named.image(), other.image());
}

struct ScrollCase {
    int rows;
    bool atLast;
};

class DBGridScrollBar : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(DBGridScrollBar, StandsForTheCurrentRowAmongAll)
{
    const ScrollCase c = GetParam();
    ListOnWindow list;
    MemoryDataSet data({{"题目"}}, c.rows, numberedSource());
    list.show(data);
    if (c.atLast)
        data.Last();
    // The page is the number of rows that fit on screen, or all the rows when there are fewer.
    const int page = std::min(c.rows, list.grid->visibleRowCapacity());
    // RecNo is 1 after opening and equals the row count after Last.
    const int position = c.atLast ? c.rows : 1;
    const GridScrollInfo info = list.grid->scrollInfo();
    // A single row, or none, shows no scroll bar. From two rows up, the bar is shown both in the
    // grid's info and as the view's QScrollBar.
    EXPECT_EQ(info.visible, c.rows >= 2);
    QScrollBar* bar = list.grid->view()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->isVisibleTo(list.grid->view()), c.rows >= 2);
    if (c.rows < 2)
        return;
    // Max is the row count plus a page minus one. For example, with 20 rows and 12 on screen, max
    // is 31, and the bar's maximum is 31 - 12 + 1 = 20, the row count.
    EXPECT_EQ(info, (GridScrollInfo{true, 1, c.rows + page - 1, page, position}));
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), c.rows);  // the thumb's last position: Max - Page + 1
    EXPECT_EQ(bar->pageStep(), page);
    EXPECT_EQ(bar->value(), position);
}

INSTANTIATE_TEST_SUITE_P(Rows, DBGridScrollBar,
                         ::testing::Values(ScrollCase{1, false}, ScrollCase{2, false}, ScrollCase{2, true},
                                           ScrollCase{20, false}, ScrollCase{20, true},
                                           ScrollCase{1000000, false}, ScrollCase{1000000, true}));

TEST(DBGridReads, OnlyTheRowsOnScreenAreRead)
{
    ListOnWindow list;
    MemoryDataSet data({{"题目"}}, 1000000, numberedSource());
    list.show(data);
    const int onScreen = list.grid->rowsOnScreen();
    ASSERT_GT(onScreen, 1);
    // The counter is reset after opening, so that only the reads made by rendering are counted.
    data.reads = 0;
    (void)list.image();
    // One render reads each row on screen once, and no rows beyond them.
    EXPECT_EQ(data.reads, onScreen);
    data.reads = 0;
    data.MoveTo(500000);
    (void)list.image();
    // A jump to the middle of a million rows still reads no more than a screenful, not the rows in
    // between.
    EXPECT_LE(data.reads, onScreen);
    EXPECT_EQ(list.grid->scrollInfo().position, 500000);
}

TEST(DBGridScrolling, MovesShowTheCurrentRowWithTheLeastScrolling)
{
    ListOnWindow list;
    MemoryDataSet data("题目", numbered(30));
    list.show(data);
    const int capacity = list.grid->visibleRowCapacity();
    // MoveTo takes a RecNo, so the RecNo equal to the capacity is the last row that fits while the
    // top record is 0.
    data.MoveTo(capacity);  // the last row on screen
    EXPECT_EQ(list.grid->topRecord(), 0);
    data.Next();
    // Stepping one row past the bottom scrolls by exactly one row.
    EXPECT_EQ(list.grid->topRecord(), 1);
    data.Last();
    // With 12 rows on screen, Last puts the top record at 18, so the last row sits at the bottom.
    EXPECT_EQ(list.grid->topRecord(), 30 - capacity);
    data.MoveTo(30 - capacity + 1);  // the top row on screen (RecNo counts from 1)
    EXPECT_EQ(list.grid->topRecord(), 30 - capacity);
    data.Prior();
    // Stepping above the top row scrolls up by one row and no more.
    EXPECT_EQ(list.grid->topRecord(), 30 - capacity - 1);
}

TEST(DBGridWheel, OneNotchMovesTheCurrentRowByOneAtMost)
{
    ListOnWindow list;
    MemoryDataSet data("题目", numbered(30));
    list.show(data);
    list.window.showActive();
    list.grid->SetFocus();
    auto turn = [&](int delta) {
        QWidget* view = list.grid->view();
        const QPoint at(100, 100);
        // A wheel event with the angle delta given, aimed at a fixed point inside the view, with
        // no buttons or modifiers.
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    };
    // A delta of -120 is one full notch toward the user, which moves to the next row.
    turn(-120);
    EXPECT_EQ(data.RecNo(), 2);
    turn(-360);  // three notches at once still move by one
    EXPECT_EQ(data.RecNo(), 3);
    turn(60);
    // Half a notch does not move the row; the second half, added to it, completes a notch and
    // moves up one row.
    EXPECT_EQ(data.RecNo(), 3);
    turn(60);
    EXPECT_EQ(data.RecNo(), 2);
    turn(120);
    turn(120);
    // The second notch up, from row 1, stops at the first row, and the list does not scroll.
    EXPECT_EQ(data.RecNo(), 1);
    EXPECT_EQ(list.grid->topRecord(), 0);
}

TEST(DBGridWheel, ActsOnTheFocusedControlNotOnTheOneUnderThePointer)
{
    ListOnWindow list;
    auto* edit = new TEdit(&list.window);
    edit->SetBounds(160, 261, 473, 20);
    MemoryDataSet data("题目", numbered(30));
    list.show(data);
    list.window.showActive();
    edit->SetFocus();
    QWidget* view = list.grid->view();
    const QPoint at(100, 100);
    // The wheel event goes to the grid's view even though the edit holds the focus.
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    // The current row stays put and the focus stays on the edit.
    EXPECT_EQ(data.RecNo(), 1);
    EXPECT_TRUE(edit->Focused());
}

TEST(DBGridKeys, TabLeavesTheListAndClicksGiveItTheFocus)
{
    ListOnWindow list;
    auto* edit = new TEdit(&list.window);
    edit->SetBounds(160, 261, 473, 20);
    MemoryDataSet data("题目", numbered(30));
    list.show(data);
    list.window.showActive();
    edit->SetFocus();
    const QPoint third = list.cellPoint(2);
    // cellPoint(2) is the third row on screen, so the click makes RecNo 3 current as it moves the
    // focus into the list.
    QTest::mouseClick(list.grid->view(), Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_TRUE(list.grid->Focused());
    EXPECT_EQ(data.RecNo(), 3);
    QTest::keyClick(list.grid->view(), Qt::Key_Tab);
    EXPECT_TRUE(edit->Focused());
    // Tab only moves the focus; the current row is unchanged.
    EXPECT_EQ(data.RecNo(), 3);
}

struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int from;  // RecNo before
    // Besides RecNo values, -1 stands for the top row on screen, -2 for the bottom row and -3 for
    // one page further, capped at 30.
    int to;    // RecNo after, with 30 rows and the first row at the top
};

class DBGridKeyMoves : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DBGridKeyMoves, MoveTheCurrentRow)
{
    const KeyCase c = GetParam();
    ListOnWindow list;
    MemoryDataSet data("题目", numbered(30));
    list.show(data);
    list.window.showActive();
    list.grid->SetFocus();
    // Moves to the starting row before the top record is read, so the expected on-screen rows are
    // based on the scroll after that move.
    data.MoveTo(c.from);
    const int top = list.grid->topRecord();
    const int capacity = list.grid->visibleRowCapacity();
    QTest::keyClick(list.grid->view(), c.key, c.modifiers);
    int expected = c.to;
    if (expected == -1)  // the top row on screen
        expected = top + 1;
    if (expected == -2)  // the bottom row on screen
        expected = top + capacity;
    if (expected == -3)  // a page further
        expected = std::min(30, c.from + capacity);
    EXPECT_EQ(data.RecNo(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DBGridKeyMoves,
    ::testing::Values(KeyCase{Qt::Key_Down, Qt::NoModifier, 1, 2}, KeyCase{Qt::Key_Right, Qt::NoModifier, 1, 2},
                      KeyCase{Qt::Key_Up, Qt::NoModifier, 5, 4}, KeyCase{Qt::Key_Left, Qt::NoModifier, 5, 4},
                      KeyCase{Qt::Key_Down, Qt::NoModifier, 30, 30}, KeyCase{Qt::Key_Up, Qt::NoModifier, 1, 1},
                      KeyCase{Qt::Key_Home, Qt::NoModifier, 17, 1}, KeyCase{Qt::Key_End, Qt::NoModifier, 3, 30},
                      KeyCase{Qt::Key_Home, Qt::ControlModifier, 17, 1},
                      KeyCase{Qt::Key_End, Qt::ControlModifier, 3, 30},
                      KeyCase{Qt::Key_PageDown, Qt::NoModifier, 1, -3},
                      KeyCase{Qt::Key_PageUp, Qt::NoModifier, 2, 1},
                      KeyCase{Qt::Key_Up, Qt::ControlModifier, 5, -1},
                      KeyCase{Qt::Key_Down, Qt::ControlModifier, 5, -2},
                      KeyCase{Qt::Key_Enter, Qt::NoModifier, 5, 5}, KeyCase{Qt::Key_A, Qt::NoModifier, 5, 5},
                      KeyCase{Qt::Key_Delete, Qt::NoModifier, 5, 5}));
