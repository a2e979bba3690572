// Editing and deleting through the main window's views, on a real bank: what reaches the file, what
// the views and the status line show, and that no pending change is lost.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "bank/question_bank.h"
#include "jet/database.h"
#include "main_window_fixture.h"
#include "vcl/data/ado_query.h"
#include "vcl/widgets/db_grid.h"
#include "vcl/widgets/db_memo.h"
#include "vcl/widgets/edit.h"
#include "vcl/widgets/status_bar.h"

namespace {

using testing_support::MainWindowTest;
using testing_support::numberedQuestions;

// Fixture that starts the real main window on a bank of numbered questions. Its helpers reach the
// memo, the list, the search box and the status line, and read back what the file holds.
class MainWindowEditing : public MainWindowTest {
protected:
    // Order matters: the bank is written before the window is built, so the window opens on these
    // questions; showing it comes last.
    void start(int questions)
    {
        writeBank(numberedQuestions(questions));
        buildMainWindow();
        showMainWindow();
    }
    // Key presses meant for the memo go to this inner text edit.
    QPlainTextEdit* memo() const { return Form1->DBMemo1->textEdit(); }
    QWidget* list() const { return Form1->dbgrd1->view(); }
    QWidget* searchBox() const { return Form1->edt1->lineEdit(); }
    // Only the first panel is read; it holds the question count, e.g. "数据库中共有问题： 3 条".
    std::string status() const { return Form1->StatusBar1->Panels()[0]->Text(); }

    // The questions as the file holds them now, read by a reader of its own.
    std::vector<std::string> stored() const
    {
        // A separate jet::Database on data.mdb sees only what was posted, not what sits in the
        // window's pending edit.
        std::vector<std::string> texts;
        auto db = jet::Database::open(folder_ / "data.mdb");
        auto reader = db->read("tiku");
        std::vector<jet::Value> row;
        // Column 1 of table tiku is taken as the question text; std::get throws
        // std::bad_variant_access if a row holds no string there.
        while (reader.next(row))
            texts.push_back(std::get<std::string>(row[1]));
        return texts;
    }

    // End moves the caret past the current text, so typing " changed" into "question 1" gives
    // "question 1 changed".
    void typeIntoMemo(const char* text)
    {
        memo()->setFocus();
        QTest::keyClick(memo(), Qt::Key_End);
        QTest::keyClicks(memo(), text);
    }

    // Another program changes the first question in the file, under the window's feet.
    static void changeFirstQuestionElsewhere(const std::string& text)
    {
        // A second query, opened with the bank's own settings, edits the row it lands on first and
        // posts at once. The window's later save of its own pending edit to that row is then
        // refused, as the tests below expect.
        vcl::TADOQuery theirs;
        bank::applyQuestionBankSettings(theirs);
        theirs.Open();
        theirs.Edit();
        theirs.FieldByName("题目")->SetAsString(text);
        theirs.Post();
    }
};

// The sentence the error box puts after the line break when a pending change is dropped rather
// than kept.
constexpr const char* kDroppedSentence = "所做的修改没有保存，已被放弃。";
constexpr const char* kCloseQuestion = "所做的修改无法保存。仍要关闭窗口吗？";

// The size check comes first: without it, text.size() - end.size() would wrap around to a huge
// offset.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Leaving the memo does not post. Only the Down key, which moves the current row, writes the edit;
// the query is back in browse state, and the memo shows row 2.
TEST_F(MainWindowEditing, AnEditIsSavedWhenTheCurrentRowMoves)
{
    start(3);
    typeIntoMemo(" changed");
    list()->setFocus();
    EXPECT_EQ(stored()[0], "question 1") << "nothing is written before the row moves";
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(stored(), (std::vector<std::string>{"question 1 changed", "question 2", "question 3"}));
    EXPECT_EQ(Form1->qry1->State(), vcl::TDataSetState::dsBrowse);
    EXPECT_EQ(memo()->toPlainText().toStdString(), "question 2");
}

// Escape in the list cancels the pending edit and restores the memo. The later move then has
// nothing to post, so the file keeps the old text.
TEST_F(MainWindowEditing, EscapeInTheListBringsBackTheStoredText)
{
    start(2);
    typeIntoMemo(" changed");
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_EQ(memo()->toPlainText().toStdString(), "question 1");
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(stored()[0], "question 1");
}

// The first typed key starts a search, which posts the edit before running. That is why "kept"
// then matches exactly the one saved row.
TEST_F(MainWindowEditing, ASearchSavesAPendingChangeFirst)
{
    start(3);
    typeIntoMemo(" kept");
    searchBox()->setFocus();
    QTest::keyClicks(searchBox(), "kept");
    EXPECT_EQ(stored()[0], "question 1 kept");
    EXPECT_EQ(Form1->qry1->RecordCount(), 1) << "the search then runs and finds the saved text";
    EXPECT_EQ(memo()->toPlainText().toStdString(), "question 1 kept");
}

// Close posts the pending edit before the window goes.
TEST_F(MainWindowEditing, ClosingTheWindowSavesAPendingChange)
{
    start(2);
    typeIntoMemo(" kept");
    Form1->Close();
    EXPECT_EQ(stored()[0], "question 1 kept");
    // Closing the main window asked the (not running) event loop to end; a loop run and ended here takes
    // that request, so that it does not end the next test's boxes at once.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // exec returns at once, consuming the quit request left by Close. A zero timer is used because
    // exec must be running to take it.
    QCoreApplication::exec();
}

// Cancel in the confirmation box leaves the file and the count untouched. The box's caption, text
// and default button are those of MessageDlg's confirmation.
TEST_F(MainWindowEditing, CtrlDeleteAnsweredCancelChangesNothing)
{
    start(3);
    boxes_.setPress("Cancel");
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Confirm");
    EXPECT_EQ(boxes_.boxes()[0].text, "Delete record?");
    EXPECT_EQ(boxes_.boxes()[0].defaultButton, "OK");
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(status(), "数据库中共有问题： 3 条");
}

// Down makes question 2 current, so that is the row deleted. The status line is counted again,
// giving 2.
TEST_F(MainWindowEditing, CtrlDeleteAnsweredOkDeletesTheRowAndCountsAgain)
{
    start(3);
    boxes_.setPress("OK");
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(stored(), (std::vector<std::string>{"question 1", "question 3"}));
    EXPECT_EQ(memo()->toPlainText().toStdString(), "question 3") << "the next row becomes current";
    EXPECT_EQ(status(), "数据库中共有问题： 2 条");
}

// A search for "nowhere" leaves no rows, so Ctrl+Delete has nothing to ask about and raises no
// box.
TEST_F(MainWindowEditing, CtrlDeleteOnAnEmptyResultShowsNoBox)
{
    start(2);
    searchBox()->setFocus();
    QTest::keyClicks(searchBox(), "nowhere");
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(stored().size(), 2u);
}

// With no rows, typing puts the query in insert state and the grid shows the inserting indicator.
// Moving up posts the row, which the file lists last, and the count becomes 3.
TEST_F(MainWindowEditing, TypingOnAnEmptyResultAddsAQuestionOnTheNextMove)
{
    start(2);
    searchBox()->setFocus();
    QTest::keyClicks(searchBox(), "nowhere");
    typeIntoMemo("a new question");
    EXPECT_EQ(Form1->qry1->State(), vcl::TDataSetState::dsInsert);
    EXPECT_EQ(Form1->dbgrd1->indicator(), vcl::GridIndicator::Inserting);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Up);
    EXPECT_EQ(stored(), (std::vector<std::string>{"question 1", "question 2", "a new question"}));
    EXPECT_EQ(status(), "数据库中共有问题： 3 条");
}

// The search posts first, the post is refused, and the edit is dropped after a single critical
// box. The search then runs over the file: "e" matches "theirs", "question 2" and "question 3",
// while "ei" matches only "theirs".
TEST_F(MainWindowEditing, ASaveTheBankRefusesBeforeASearchIsDroppedAfterOneBoxAndTheSearchRuns)
{
    start(3);
    typeIntoMemo(" mine");
    changeFirstQuestionElsewhere("theirs");
    searchBox()->setFocus();
    QTest::keyClicks(searchBox(), "e");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const auto& box = boxes_.boxes()[0];
    EXPECT_EQ(box.caption, vcl::Application->Title());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    // The bank's words with the error box's full stop, then what became of the change.
    const auto lineBreak = box.text.find('\n');
    ASSERT_NE(lineBreak, std::string::npos) << box.text;
    EXPECT_GT(lineBreak, 1u);
    EXPECT_EQ(box.text[lineBreak - 1], '.');
    EXPECT_EQ(box.text.substr(lineBreak + 1), kDroppedSentence);
    // The search ran as typed, over what the file holds.
    EXPECT_EQ(Form1->qry1->State(), vcl::TDataSetState::dsBrowse);
    EXPECT_EQ(Form1->edt1->Text(), "e");
    EXPECT_EQ(Form1->qry1->RecordCount(), 3);
    EXPECT_EQ(memo()->toPlainText().toStdString(), "theirs");
    EXPECT_EQ(Form1->dbgrd1->indicator(), vcl::GridIndicator::Current);
    QTest::keyClicks(searchBox(), "i");
    EXPECT_EQ(boxes_.boxes().size(), 1u) << "later keystrokes raise no box for it";
    EXPECT_EQ(Form1->qry1->RecordCount(), 1);
    EXPECT_EQ(stored(), (std::vector<std::string>{"theirs", "question 2", "question 3"}));
}

// On a move, the refused post keeps the edit, with the query in edit state on record 1, and the
// box carries no dropped sentence. Only Escape ends the edit; the next Down then writes nothing,
// and no second box appears.
TEST_F(MainWindowEditing, ASaveTheBankRefusesOnAMoveStaysPendingUntilEscape)
{
    start(2);
    typeIntoMemo(" mine");
    changeFirstQuestionElsewhere("theirs");
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_FALSE(endsWith(boxes_.boxes()[0].text, kDroppedSentence)) << "a move keeps the change: the bank's words alone";
    EXPECT_EQ(Form1->qry1->State(), vcl::TDataSetState::dsEdit);
    EXPECT_EQ(Form1->qry1->RecNo(), 1);
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_EQ(Form1->qry1->State(), vcl::TDataSetState::dsBrowse);
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(stored(), (std::vector<std::string>{"theirs", "question 2"}));
}

// Each close attempt raises a warning box defaulting to No. No keeps the window, the edit and the
// application running. Yes cancels the edit and closes, and Run returns 0.
TEST_F(MainWindowEditing, ClosingWithASaveTheBankRefusesAsksNoStaysYesClosesWithExitCodeZero)
{
    start(2);
    typeIntoMemo(" mine");
    changeFirstQuestionElsewhere("theirs");
    boxes_.setPress("否(&N)");
    bool stayed = false;
    // A zero timer makes both Close calls happen inside the loop that Run starts, so Run's return
    // value and Terminated can be checked afterwards.
    QTimer::singleShot(0, [&] {
        Form1->Close();
        stayed = Form1->Handle()->isVisible() && Form1->qry1->State() == vcl::TDataSetState::dsEdit &&
                 memo()->toPlainText() == QStringLiteral("question 1 mine") && !vcl::Application->Terminated();
        boxes_.setPress("是(&Y)");
        Form1->Close();
    });
    EXPECT_EQ(vcl::Application->Run(), 0);
    EXPECT_TRUE(stayed) << "No keeps the window open with the change pending";
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_FALSE(Form1->Handle()->isVisible());
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    for (const auto& box : boxes_.boxes()) {
        EXPECT_EQ(box.caption, vcl::Application->Title());
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
        EXPECT_EQ(box.defaultButton, "否(&N)");
        EXPECT_TRUE(endsWith(box.text, std::string("\n") + kCloseQuestion)) << box.text;
    }
    EXPECT_EQ(Form1->qry1->State(), vcl::TDataSetState::dsBrowse) << "Yes drops the change";
    EXPECT_EQ(stored(), (std::vector<std::string>{"theirs", "question 2"}));
}

}  // namespace
