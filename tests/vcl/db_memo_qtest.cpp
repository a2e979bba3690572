// The full-text view: the current row's text with its line breaks, empty while there is none, reloaded
// on every notification, selectable and copyable; typing, pasting, cutting and undoing change the row.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "memory_dataset.h"
#include "test_window.h"
#include "vcl/data/data_source.h"
#include "vcl/data/exceptions.h"
#include "vcl/widgets/db_memo.h"
#include "vcl/widgets/edit.h"

using namespace vcl;
using testing_support::MemoryDataSet;
using testing_support::TestWindow;

namespace {

// Sets the full-text view up the same way as the grid fixture: the window first, then the source
// and the view it owns, all bound to the field 题目.
struct MemoOnWindow {
    TestWindow window;
    TDataSource* source = new TDataSource(&window);
    TDBMemo* memo = new TDBMemo(&window);

    MemoOnWindow()
    {
        memo->SetName("DBMemo1");
        memo->SetBounds(24, 288, 609, 113);
        memo->Font().SetName("宋体");
        // The height of -16 becomes a 16-pixel font, and clBlue becomes the text colour (0, 0,
        // 255), as the font test checks.
        memo->Font().SetHeight(-16);
        memo->Font().SetCharset(GB2312_CHARSET);
        memo->Font().SetColor(clBlue);
        memo->SetDataSource(source);
        memo->SetDataField("题目");
    }
    // The data set is attached before it is opened, so the view loads the first row from the open
    // notification.
    void show(TDataSet& data)
    {
        source->SetDataSet(&data);
        data.Open();
    }
    // Gives the tests the inner text widget, so they can send keys and input events to it and read
    // its document.
    QPlainTextEdit* edit() const { return memo->textEdit(); }
};

}  // namespace

TEST(DBMemo, ShowsTheCurrentRowAndFollowsItsMoves)
{
    MemoOnWindow view;
    MemoryDataSet data("题目", {"甲", std::nullopt, "丙"});
    view.show(data);
    EXPECT_EQ(view.memo->Text(), "甲");
    data.Next();
    // The second row's null value shows as empty text, and the next move still loads the third
    // row.
    EXPECT_EQ(view.memo->Text(), "");  // Null reads as empty text
    data.Next();
    EXPECT_EQ(view.memo->Text(), "丙");
    data.First();
    EXPECT_EQ(view.memo->Text(), "甲");
}

TEST(DBMemo, KeepsTheLineBreaksOfTheText)
{
    MemoOnWindow view;
    MemoryDataSet data("题目", {"第一行\r\n第二行\n第三行\r第四行"});
    view.show(data);
    // A CRLF, an LF and a lone CR each become one line break, giving four blocks.
    EXPECT_EQ(view.memo->Text(), "第一行\n第二行\n第三行\n第四行");
    EXPECT_EQ(view.edit()->document()->blockCount(), 4);
}

TEST(DBMemo, EmptyWhileClosedOrWithoutRows)
{
    MemoOnWindow view;
    MemoryDataSet data("题目", {"甲"});
    view.show(data);
    ASSERT_EQ(view.memo->Text(), "甲");
    data.Close();
    EXPECT_EQ(view.memo->Text(), "");
    MemoryDataSet empty("题目", {});
    view.show(empty);
    // A fresh data set that opens with no rows also leaves the view empty.
    EXPECT_EQ(view.memo->Text(), "");
}

TEST(DBMemo, ReloadsWhenAChangeStartsAndIsCancelled)
{
    MemoOnWindow view;
    MemoryDataSet data("题目", {"甲", "乙"});
    view.show(data);
    data.Edit();
    data.FieldByName("题目")->SetAsString("改过的");
    // The view reloads the change made through the field, without any move of the row.
    EXPECT_EQ(view.memo->Text(), "改过的");
    data.Cancel();
    // The cancel reloads the row's stored text.
    EXPECT_EQ(view.memo->Text(), "甲");
}

TEST(DBMemo, AMissingFieldRaisesWithTheViewsName)
{
    MemoOnWindow view;
    MemoryDataSet data("答案", {"甲"});
    // Only attached here, so that the open, and the error it raises, happens inside the try.
    view.source->SetDataSet(&data);
    try {
        data.Open();
        FAIL() << "the open should have raised";
    } catch (const EDatabaseError& failure) {
        // The message starts with the view's name, DBMemo1, and names the field that the view is
        // bound to.
        EXPECT_EQ(failure.Message(), "DBMemo1: Field '题目' not found");
    }
    EXPECT_EQ(view.memo->Text(), "");
}

TEST(DBMemo, WrapsWordsWithoutScrollBars)
{
    MemoOnWindow view;
    // A 200-letter word with no break in it, then a long run of Chinese text, all in one
    // paragraph.
    MemoryDataSet data("题目", {std::string(200, 'x') + " " + "很长的题目很长的题目很长的题目很长的题目很长的题目很长的题目"
                                                                "很长的题目很长的题目很长的题目很长的题目"});
    view.show(data);
    view.window.showActive();
    EXPECT_EQ(view.edit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(view.edit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.edit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(view.edit()->verticalScrollBar()->isVisible());
    EXPECT_EQ(view.edit()->document()->blockCount(), 1);
    // The text is one block but wraps onto more than two lines, with no scroll bar shown.
    EXPECT_GT(view.edit()->document()->firstBlock().layout()->lineCount(), 2);
}

TEST(DBMemo, BlueSixteenPixelText)
{
    MemoOnWindow view;
    EXPECT_EQ(view.edit()->font().pixelSize(), 16);
    EXPECT_EQ(view.edit()->palette().color(QPalette::Text), QColor(0, 0, 255));
}

TEST(DBMemo, TextCanBeSelectedAndCopied)
{
    MemoOnWindow view;
    MemoryDataSet data("题目", {"可以复制的题目"});
    view.show(data);
    view.window.showActive();
    view.memo->SetFocus();
    // Ctrl+Home moves to the start, and two Shift+Right presses select the first two characters.
    QTest::keyClick(view.edit(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view.edit(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view.edit(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view.edit()->textCursor().selectedText(), QString::fromUtf8("可以"));
    // The clipboard is cleared first, so the check cannot pass on text left there before.
    QApplication::clipboard()->clear();
    QTest::keyClick(view.edit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("可以"));
}

struct TypedKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The text sent with the key. The Chinese case has no key code, so only its text carries the
    // character.
    const char* text;
};

class DBMemoTyping : public ::testing::TestWithParam<TypedKey> {};

// Rows that cannot be changed: a changing key has no effect at all, and the box still looks editable.
TEST_P(DBMemoTyping, OnRowsThatCannotChangeDoesNothing)
{
    const TypedKey typed = GetParam();
    MemoOnWindow view;
    MemoryDataSet data("题目", {"原来的题目"});
    // Makes the rows unchangeable for this test only; the test that follows uses the default.
    data.modifiable = false;
    view.show(data);
    view.window.showActive();
    view.memo->SetFocus();
    // Puts text on the clipboard so that paste and Shift+Insert have something to insert.
    QApplication::clipboard()->setText("粘贴的");
    QTest::keyClick(view.edit(), Qt::Key_End);
    // Selects the last character, so that Backspace, Delete and cut have something to remove and
    // typed text replaces it.
    QTest::keyClick(view.edit(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, view.edit(), typed.key, QString::fromUtf8(typed.text), typed.modifiers);
    EXPECT_EQ(view.memo->Text(), "原来的题目") << typed.name;
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(view.edit()->isReadOnly());  // it does not look read-only
}

// Rows that can be changed: the same key first starts a change of the current row, then takes effect.
TEST_P(DBMemoTyping, StartsAChangeOfTheRow)
{
    const TypedKey typed = GetParam();
    MemoOnWindow view;
    MemoryDataSet data("题目", {"原来的题目"});
    view.show(data);
    view.window.showActive();
    view.memo->SetFocus();
    QApplication::clipboard()->setText("粘贴的");
    QTest::keyClick(view.edit(), Qt::Key_End);
    QTest::keyClick(view.edit(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, view.edit(), typed.key, QString::fromUtf8(typed.text), typed.modifiers);
    // Every key, paste included, changes the text shown in the view.
    EXPECT_NE(view.memo->Text(), "原来的题目") << typed.name;
    EXPECT_EQ(data.State(), TDataSetState::dsEdit) << typed.name;
    EXPECT_EQ(data.Fields(0)->AsString(), "原来的题目") << "nothing is written before the view loses the focus";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DBMemoTyping,
    ::testing::Values(TypedKey{"letter", Qt::Key_A, Qt::NoModifier, "a"},
                      TypedKey{"blank", Qt::Key_Space, Qt::NoModifier, " "},
                      TypedKey{"chinese", Qt::Key_unknown, Qt::NoModifier, "题"},
                      TypedKey{"backspace", Qt::Key_Backspace, Qt::NoModifier, ""},
                      TypedKey{"delete", Qt::Key_Delete, Qt::NoModifier, ""},
                      TypedKey{"enter", Qt::Key_Return, Qt::NoModifier, "\r"},
                      TypedKey{"paste", Qt::Key_V, Qt::ControlModifier, ""},
                      TypedKey{"shift insert", Qt::Key_Insert, Qt::ShiftModifier, ""},
                      TypedKey{"cut", Qt::Key_X, Qt::ControlModifier, ""}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test parameter names may hold only letters, digits and underscores, so the blank in
        // "shift insert" becomes an underscore.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DBMemo, AnInputMethodCommitChangesOnlyRowsThatCanChange)
{
    // Each pass builds a fresh view and data set, so the read-only pass cannot leave its state for
    // the second pass.
    for (bool modifiable : {false, true}) {
        MemoOnWindow view;
        MemoryDataSet data("题目", {"原来的题目"});
        data.modifiable = modifiable;
        view.show(data);
        view.window.showActive();
        view.memo->SetFocus();
        QTest::keyClick(view.edit(), Qt::Key_End);
        // An input-method commit inserts text without any key press, so it must pass the same
        // check on whether the row can change.
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("新"));
        QApplication::sendEvent(view.edit(), &commit);
        EXPECT_EQ(view.memo->Text(), modifiable ? "原来的题目新" : "原来的题目");
        EXPECT_EQ(data.State(), modifiable ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    }
}

TEST(DBMemo, LosingTheFocusWritesTheTextIntoTheRowAndAMoveSavesIt)
{
    MemoOnWindow view;
    auto* edit = new TEdit(&view.window);
    edit->SetBounds(160, 261, 473, 20);
    MemoryDataSet data("题目", {"第一题", "第二题"});
    view.show(data);
    view.window.showActive();
    view.memo->SetFocus();
    QTest::keyClick(view.edit(), Qt::Key_End);
    // Types "ab", a line break and "c" at the end of the first row.
    QTest::keyClicks(view.edit(), "ab");
    QTest::keyClick(view.edit(), Qt::Key_Return);
    QTest::keyClicks(view.edit(), "c");
    edit->SetFocus();
    EXPECT_EQ(data.State(), TDataSetState::dsEdit) << "the change stays pending until the row moves";
    // The view's line break is written into the field as CRLF.
    EXPECT_EQ(data.Fields(0)->AsString(), "第一题ab\r\nc") << "line breaks are written as the bank keeps them";
    data.Next();
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    // textAt reads what is stored for row 0 once the move has saved the change.
    EXPECT_EQ(data.textAt(0, *data.Fields(0)), "第一题ab\r\nc");
    EXPECT_EQ(view.memo->Text(), "第二题");
}

TEST(DBMemo, EscapePutsBackWhatTheRowHolds)
{
    MemoOnWindow view;
    // No bounds are set, because this edit only serves as somewhere to move the focus to.
    auto* edit = new TEdit(&view.window);
    MemoryDataSet data("题目", {"原来"});
    view.show(data);
    view.window.showActive();
    view.memo->SetFocus();
    QTest::keyClick(view.edit(), Qt::Key_End);
    QTest::keyClicks(view.edit(), "x");
    QTest::keyClick(view.edit(), Qt::Key_Escape);
    // Escape discards the typed "x" and shows the stored text again.
    EXPECT_EQ(view.memo->Text(), "原来") << "before any write: the stored text";
    QTest::keyClick(view.edit(), Qt::Key_End);
    QTest::keyClicks(view.edit(), "y");
    // Moving the focus away writes "原来y" into the row, and the memo then takes the focus back.
    edit->SetFocus();
    view.memo->SetFocus();
    QTest::keyClick(view.edit(), Qt::Key_End);
    QTest::keyClicks(view.edit(), "z");
    QTest::keyClick(view.edit(), Qt::Key_Escape);
    // After that write, Escape goes back only as far as the written text, not the stored row.
    EXPECT_EQ(view.memo->Text(), "原来y") << "after a write: the text as last written";
    EXPECT_EQ(data.State(), TDataSetState::dsEdit) << "the change stays pending";
}

TEST(DBMemo, TypingIntoAnEmptyResultStartsANewRow)
{
    MemoOnWindow view;
    MemoryDataSet data("题目", {});
    view.show(data);
    view.window.showActive();
    view.memo->SetFocus();
    QTest::keyClicks(view.edit(), "new");
    // Typing into an open but empty result starts an insert, and the typed text stays in the view.
    EXPECT_EQ(data.State(), TDataSetState::dsInsert);
    EXPECT_EQ(view.memo->Text(), "new");
}

TEST(DBMemo, TypingWhileTheQueryIsClosedDoesNothing)
{
    MemoOnWindow view;
    MemoryDataSet data("题目", {"甲"});
    view.show(data);
    data.Close();
    view.window.showActive();
    view.memo->SetFocus();
    QTest::keyClicks(view.edit(), "abc");
    // With the query closed, the keys have no effect on the empty text.
    EXPECT_EQ(view.memo->Text(), "");
}

TEST(DBMemo, TabMovesTheFocusOn)
{
    MemoOnWindow view;
    auto* edit = new TEdit(&view.window);
    edit->SetBounds(160, 261, 473, 20);
    MemoryDataSet data("题目", {"甲"});
    view.show(data);
    view.window.showActive();
    view.memo->SetFocus();
    QTest::keyClick(view.edit(), Qt::Key_Tab);
    EXPECT_TRUE(edit->Focused());
    // Tab moves the focus on without changing the text.
    EXPECT_EQ(view.memo->Text(), "甲");
}

namespace {

// Runs the view's context menu and triggers its item of that name (edit-undo, edit-redo, ...); returns
// whether the item was enabled, or nullopt when the menu has no such item.
std::optional<bool> triggerMenuItem(QPlainTextEdit* edit, const char* objectName)
{
    std::optional<bool> enabled;
    // The zero-delay callback runs only once events are processed. The test relies on the
    // context-menu handler below opening its menu in its own event loop, so the callback finds the
    // popup, triggers the item and closes the menu. If no popup is active, enabled stays empty.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(objectName)) {
                enabled = action->isEnabled();
                // A disabled item is reported but not triggered.
                if (action->isEnabled())
                    action->trigger();
            }
        menu->close();
    });
    // A keyboard-reason event at the view's point (5, 5), sent to its viewport, opens the same
    // menu a right click would.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit->viewport(), &event);
    return enabled;
}

struct UndoOnWindow : MemoOnWindow {
    TEdit* other = new TEdit(&window);
    // Declared after the base fixture's members, so the window and the view exist before this data
    // set is shown in the constructor.
    MemoryDataSet data{"题目", {"第一题", "第二题"}};

    UndoOnWindow()
    {
        other->SetBounds(160, 261, 473, 20);
        show(data);
        window.showActive();
        memo->SetFocus();
        // Each undo test starts with the focus in the view and the cursor at the end of "第一题",
        // before anything has been typed.
        QTest::keyClick(edit(), Qt::Key_End);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(edit(), key, modifiers); }
};

}  // namespace

TEST(DBMemoUndo, CtrlZAndCtrlYTakeBackAndRedoWhatWasTyped)
{
    UndoOnWindow view;
    QTest::keyClicks(view.edit(), "ab");
    view.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.memo->Text(), "第一题");
    view.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(view.memo->Text(), "第一题ab");
    // After the final Ctrl+Z undoes the typing, the change stays pending once the focus moves
    // away.
    view.key(Qt::Key_Z, Qt::ControlModifier);
    view.other->SetFocus();
    EXPECT_EQ(view.data.State(), TDataSetState::dsEdit);
    view.data.Next();
    // Saving by moving writes the original text back, because the undo took back all of the
    // typing.
    EXPECT_EQ(view.data.textAt(0, *view.data.Fields(0)), "第一题") << "an edit undone whole saves nothing";
}

TEST(DBMemoUndo, WithNothingToTakeBackUndoStartsNoChange)
{
    UndoOnWindow view;
    view.key(Qt::Key_Z, Qt::ControlModifier);
    view.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(view.data.State(), TDataSetState::dsBrowse);
    // The undo item exists in the menu but is disabled, and looking at it starts no change.
    EXPECT_EQ(triggerMenuItem(view.edit(), "edit-undo"), std::optional<bool>(false));
    EXPECT_EQ(view.data.State(), TDataSetState::dsBrowse);
}

TEST(DBMemoUndo, AnUndoAfterTheTextWasWrittenIsWrittenInTurn)
{
    UndoOnWindow view;
    QTest::keyClicks(view.edit(), "ab");
    view.other->SetFocus();
    // Losing the focus wrote "ab" into the row before the undo.
    ASSERT_EQ(view.data.Fields(0)->AsString(), "第一题ab");
    view.memo->SetFocus();
    view.key(Qt::Key_Z, Qt::ControlModifier);
    // The undo history survives the write, so Ctrl+Z still removes "ab".
    EXPECT_EQ(view.memo->Text(), "第一题") << "writing the text into the row keeps the view's history";
    view.other->SetFocus();
    // The undone text is written into the row when the focus leaves again.
    EXPECT_EQ(view.data.Fields(0)->AsString(), "第一题");
}

TEST(DBMemoUndo, TheContextMenusUndoAndRedoWork)
{
    UndoOnWindow view;
    QTest::keyClicks(view.edit(), "ab");
    EXPECT_EQ(triggerMenuItem(view.edit(), "edit-undo"), std::optional<bool>(true));
    EXPECT_EQ(view.memo->Text(), "第一题");
    EXPECT_EQ(triggerMenuItem(view.edit(), "edit-redo"), std::optional<bool>(true));
    EXPECT_EQ(view.memo->Text(), "第一题ab");
}

TEST(DBMemoUndo, ASavedOrDroppedChangeCannotBeUndone)
{
    for (bool save : {true, false}) {
        UndoOnWindow view;
        QTest::keyClicks(view.edit(), "ab");
        view.other->SetFocus();
        if (save)
            view.data.Post();
        else
            view.data.Cancel();
        view.memo->SetFocus();
        view.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(view.memo->Text(), save ? "第一题ab" : "第一题") << save;
        // The Ctrl+Z starts no new change after the save or the drop.
        EXPECT_EQ(view.data.State(), TDataSetState::dsBrowse) << save;
    }
}
