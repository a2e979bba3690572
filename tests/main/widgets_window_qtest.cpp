// The controls on the real main window over a real bank: where they stand, the focus order, what the
// list and the full-text view show in each state of the query, and the list's scroll bar.
#include "main_window_fixture.h"

#include "vcl/data/ado_query.h"
#include "vcl/widgets/db_grid.h"
#include "vcl/widgets/db_memo.h"
#include "vcl/widgets/edit.h"
#include "vcl/widgets/label.h"
#include "vcl/widgets/status_bar.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

using testing_support::MainWindowTest;
using testing_support::numberedQuestions;
using namespace vcl;

// Renders the grid's view into an off-screen RGB32 image, so a test can read the colour a cell is
// painted in and compare it with QColor::rgb().
QImage listImage()
{
    QWidget* view = Form1->dbgrd1->view();
    QImage image(view->size(), QImage::Format_RGB32);
    view->render(&image);
    return image;
}

// A point of the current row's data cell, right of its text.
QPoint currentCellPoint()
{
    const TDBGrid* grid = Form1->dbgrd1;
    // RecNo is 1-based and topRecord is the 0-based index of the first record on screen, so the
    // difference is the row on screen; with RecNo 3 and topRecord 0 this gives row 2. The point
    // lies 500 pixels right of the contents' left edge and 3 pixels below the top of that row,
    // past the title row.
    const int row = Form1->qry1->RecNo() - 1 - grid->topRecord();
    return grid->view()->contentsRect().topLeft() +
           QPoint(500, grid->titleRowHeight() + row * grid->dataRowHeight() + 3);
}

void search(const QString& text)
{
    // Selecting everything first makes the typed text replace what the box held before. Each
    // character then goes as its own key click with Key_unknown and the character as text, which
    // also carries Chinese characters.
    Form1->edt1->SetFocus();
    Form1->edt1->lineEdit()->selectAll();
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, Form1->edt1->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

class WidgetsOnMainWindow : public MainWindowTest {};

TEST_F(WidgetsOnMainWindow, ControlsStandWhereTheDescriptionPutsThem)
{
    writeBank(numberedQuestions(3));
    buildMainWindow();
    showMainWindow();
    // The exact rectangles below hold only for the unscaled window, so a zero-sized grid or a
    // client width other than 658 skips the test instead of failing it.
    if (!Form1->dbgrd1->Handle()->geometry().isValid() || Form1->ClientWidth() != 658)
        GTEST_SKIP() << "the window was scaled for this display";
    // Each QRect is left, top, width and height in the form's client coordinates.
    EXPECT_EQ(Form1->dbgrd1->Handle()->geometry(), QRect(22, 10, 609, 241));
    EXPECT_EQ(Form1->edt1->Handle()->geometry(), QRect(160, 261, 473, 20));
    EXPECT_EQ(Form1->DBMemo1->Handle()->geometry(), QRect(24, 288, 609, 113));
    EXPECT_EQ(Form1->StatusBar1->Handle()->geometry(), QRect(0, 415, 658, 19));
    EXPECT_EQ(Form1->lbl1->Handle()->pos(), QPoint(20, 265));
    // The status line has the whole bar although its panel is 50 pixels wide.
    EXPECT_GT(Form1->StatusBar1->panelLabel(0)->width(), 600);
}

TEST_F(WidgetsOnMainWindow, AfterStartTheTriangleMarksTheFirstRowWithoutHighlight)
{
    writeBank(numberedQuestions(30));
    buildMainWindow();
    showMainWindow();
    // Focus starts in the search box, not in the list.
    ASSERT_TRUE(Form1->edt1->Focused());
    EXPECT_EQ(Form1->dbgrd1->indicator(), GridIndicator::Current);
    EXPECT_EQ(Form1->dbgrd1->topRecord(), 0);
    EXPECT_EQ(Form1->DBMemo1->Text(), "question 1");
    // While the search box has the focus, the current row's cell is painted in the window colour;
    // it turns to the highlight colour only once the grid itself has the focus.
    EXPECT_EQ(listImage().pixel(currentCellPoint()), toQColor(clWindow).rgb());
    Form1->dbgrd1->SetFocus();
    EXPECT_EQ(listImage().pixel(currentCellPoint()), toQColor(clHighlight).rgb());
}

TEST_F(WidgetsOnMainWindow, TabGoesListSearchBoxFullTextAndAround)
{
    writeBank(numberedQuestions(5));
    buildMainWindow();
    showMainWindow();
    ASSERT_TRUE(Form1->edt1->Focused());
    // From the search box, Tab goes to the full-text view, then to the list, then back to the
    // search box; Shift+Tab walks the same ring the other way.
    const std::vector<TWinControl*> forward = {Form1->DBMemo1, Form1->dbgrd1, Form1->edt1};
    for (TWinControl* next : forward) {
        // The key goes to whichever widget holds the focus now, so each press starts where the
        // previous one left off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(next->Focused()) << next->Name();
    }
    const std::vector<TWinControl*> backward = {Form1->dbgrd1, Form1->DBMemo1, Form1->edt1};
    for (TWinControl* next : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(next->Focused()) << next->Name();
    }
    EXPECT_EQ(Form1->qry1->RecNo(), 1);  // Tab through the list moved nothing
    EXPECT_EQ(Form1->DBMemo1->Text(), "question 1");
}

TEST_F(WidgetsOnMainWindow, ClickARowThenTabKeepsTheRowShownByTheMarkAlone)
{
    writeBank(numberedQuestions(10));
    buildMainWindow();
    showMainWindow();
    const TDBGrid* grid = Form1->dbgrd1;
    // 2 data rows plus 5 pixels below the title row lands inside the third row on screen, which is
    // record 3 while topRecord is 0.
    const QPoint third = grid->view()->contentsRect().topLeft() +
                         QPoint(100, grid->titleRowHeight() + 2 * grid->dataRowHeight() + 5);
    QTest::mouseClick(grid->view(), Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(Form1->qry1->RecNo(), 3);
    EXPECT_EQ(Form1->DBMemo1->Text(), "question 3");
    QTest::keyClick(grid->view(), Qt::Key_Tab);
    EXPECT_TRUE(Form1->edt1->Focused());
    EXPECT_EQ(Form1->qry1->RecNo(), 3);
    // After Tab leaves the grid, the current row is painted in the window colour again, so only
    // the indicator still marks it.
    EXPECT_EQ(listImage().pixel(currentCellPoint()), toQColor(clWindow).rgb());
}

TEST_F(WidgetsOnMainWindow, AQuestionWithLineBreaksIsOneLineInTheListAndSeveralInTheView)
{
    // The first question has CRLF line breaks, the second has blanks where the breaks are, and the
    // third is the first line alone.
    writeBank({std::string("第一行\r\n第二行\r\n第三行"), std::string("第一行 第二行 第三行"), std::string("第一行")});
    buildMainWindow();
    showMainWindow();
    EXPECT_EQ(Form1->DBMemo1->textEdit()->document()->blockCount(), 3);
    // The view shows the CRLF pairs as plain newlines, one text block per line.
    EXPECT_EQ(Form1->DBMemo1->Text(), "第一行\n第二行\n第三行");
    // Row 1 (with breaks) looks as row 2 (blanks instead), not as row 3 (its first line alone).
    const QImage image = listImage();
    const TDBGrid* grid = Form1->dbgrd1;
    const QPoint origin = grid->view()->contentsRect().topLeft();
    const int rowHeight = grid->dataRowHeight();
    const int dataLeft = 12;
    // The strip starts 12 pixels into the contents, is 400 pixels wide and one pixel short of a
    // row, so it never reaches into the next row; moving it down by one and by two row heights
    // gives the same strip of rows 2 and 3.
    const QRect first(origin + QPoint(dataLeft, grid->titleRowHeight()), QSize(400, rowHeight - 1));
    EXPECT_EQ(image.copy(first), image.copy(first.translated(0, rowHeight)));
    EXPECT_NE(image.copy(first), image.copy(first.translated(0, 2 * rowHeight)));
    // A search for a word of a later line lists a row that shows it.
    search(QStringLiteral("第三"));
    EXPECT_EQ(Form1->qry1->RecordCount(), 2);
}

TEST_F(WidgetsOnMainWindow, ALongQuestionIsCutOffWithoutAHorizontalScrollBar)
{
    // 300 Latin letters followed by two Chinese characters, far wider than the list.
    const std::string longQuestion = std::string(300, 'x') + "结尾";
    writeBank({longQuestion});
    buildMainWindow();
    showMainWindow();
    // Any scroll bar inside the view must be the vertical one.
    for (QScrollBar* bar : Form1->dbgrd1->view()->findChildren<QScrollBar*>())
        EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(Form1->DBMemo1->Text(), longQuestion);
    // The column keeps this fixed width; what lies past the view's right edge is cut off rather
    // than scrolled to.
    EXPECT_EQ(Form1->dbgrd1->Columns()[0]->Width(), 909);
}

TEST_F(WidgetsOnMainWindow, AnEmptyResultShowsTheTriangleOnABlankRowAndAnEmptyView)
{
    writeBank(numberedQuestions(5));
    buildMainWindow();
    showMainWindow();
    // No question contains this text, so the query stays open with an empty result.
    search(QString::fromUtf8("没有这道题"));
    ASSERT_TRUE(Form1->qry1->Active());
    EXPECT_EQ(Form1->qry1->RecordCount(), 0);
    EXPECT_EQ(Form1->dbgrd1->indicator(), GridIndicator::Current);
    // Even with zero rows on screen and the scroll bar hidden, the indicator still reports
    // Current.
    EXPECT_EQ(Form1->dbgrd1->rowsOnScreen(), 0);
    EXPECT_FALSE(Form1->dbgrd1->scrollInfo().visible);
    EXPECT_EQ(Form1->DBMemo1->Text(), "");
}

TEST_F(WidgetsOnMainWindow, AClosedQueryShowsABlankRowWithoutMarkAndAnEmptyView)
{
    buildMainWindow();  // no bank: the open fails, the boxes are answered
    showMainWindow();
    ASSERT_FALSE(Form1->qry1->Active());
    // Unlike the empty result, a closed query leaves the grid with no indicator at all.
    EXPECT_EQ(Form1->dbgrd1->indicator(), GridIndicator::None);
    EXPECT_EQ(Form1->dbgrd1->rowsOnScreen(), 0);
    EXPECT_FALSE(Form1->dbgrd1->scrollInfo().visible);
    EXPECT_EQ(Form1->DBMemo1->Text(), "");
}

// The only parameter is how many numbered questions the bank holds.
struct BankScrollCase {
    int questions;
};

class ScrollBarOnBank : public MainWindowTest, public testing::WithParamInterface<BankScrollCase> {};

TEST_P(ScrollBarOnBank, RangePageAndPositionFollowTheCurrentRow)
{
    const int rows = GetParam().questions;
    writeBank(numberedQuestions(rows));
    buildMainWindow();
    showMainWindow();
    const TDBGrid* grid = Form1->dbgrd1;
    ASSERT_EQ(Form1->qry1->RecordCount(), rows);
    // The page is the number of rows that fit, capped by the record count: 20 records in a grid
    // that holds more give a page of 20, while 3000 records give the grid's full capacity.
    const int page = std::min(rows, grid->visibleRowCapacity());
    // Both the first and the last record are checked; with a single record these two are the same.
    for (const int recNo : {1, rows}) {
        Form1->qry1->MoveTo(recNo);
        const GridScrollInfo info = grid->scrollInfo();
        // With fewer than two records the scroll bar stays hidden.
        if (rows < 2) {
            EXPECT_FALSE(info.visible);
            continue;
        }
        // The expected info has a top end of rows + page - 1, and the QScrollBar's maximum is
        // rows; with 20 rows and a page of 20 this gives 39 and 20, and the value is the 1-based
        // record number.
        EXPECT_EQ(info, (GridScrollInfo{true, 1, rows + page - 1, page, recNo})) << "at row " << recNo;
        const QScrollBar* bar = grid->view()->findChild<QScrollBar*>();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), rows);
        EXPECT_EQ(bar->pageStep(), page);
        EXPECT_EQ(bar->value(), recNo);
    }
}

// 1 checks the hidden bar, 2 the smallest visible one, and 3000 a result far longer than one page.
INSTANTIATE_TEST_SUITE_P(Questions, ScrollBarOnBank,
                         testing::Values(BankScrollCase{1}, BankScrollCase{2}, BankScrollCase{20},
                                         BankScrollCase{3000}));

}  // namespace
