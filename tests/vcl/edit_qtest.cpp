// The search box: OnChange after every change of its text and at no other time, AutoSelect on keyboard
// entry only, the selection hidden without the focus, and no length limit of its own.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "test_window.h"
#include "vcl/widgets/db_grid.h"
#include "vcl/widgets/edit.h"

using namespace vcl;
using testing_support::renderImage;
using testing_support::TestWindow;

namespace {

// Fixture for most tests here: a shown window with a grid above the search box, and counters fed
// by the box's OnChange. The window is declared first, so it exists before the grid and box that
// take it as owner.
struct EditOnWindow {
    TestWindow window;
    // The grid only serves as another control that can take the focus away from the box.
    TDBGrid* grid = new TDBGrid(&window);
    TEdit* edit = new TEdit(&window);
    int changes = 0;
    // Holds Text() as read inside each OnChange call, so the last entry shows what the handler
    // saw.
    std::vector<std::string> texts;

    EditOnWindow()
    {
        grid->SetBounds(22, 10, 609, 241);
        edit->SetName("edt1");
        edit->SetBounds(160, 261, 473, 20);
        // The handler checks that the sender is the box itself, then counts the call and records
        // the text at that moment.
        edit->OnChange = [this](TComponent* sender) {
            EXPECT_EQ(sender, edit);
            ++changes;
            texts.push_back(edit->Text());
        };
        // The window is shown active and the box focused before any test types, so focus and
        // selection behave as they would on screen.
        window.showActive();
        edit->SetFocus();
    }
    QLineEdit* line() const { return edit->lineEdit(); }
    // Each character goes in as its own key click with Qt::Key_unknown and the character as text,
    // so characters with no key of their own, such as Chinese, arrive as typed text. For example,
    // "题目ab" makes four clicks and four OnChange calls.
    void type(const QString& text)
    {
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, line(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
};

// One row of the parameterised test: an action on a box already holding "题目ab", the OnChange calls
// it must raise, and the text it must leave.
struct ChangeCase {
    const char* name;
    std::function<void(EditOnWindow&)> act;
    int changes;        // OnChange calls the action makes
    const char* after;  // the text after it
};

}  // namespace

class EditChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(EditChanges, RaiseOnChangeOncePerChangeOfTheText)
{
    const ChangeCase& c = GetParam();
    EditOnWindow box;
    box.type(QString::fromUtf8("题目ab"));
    // Typing "题目ab" raised four OnChange calls of its own; clearing the counters leaves only the
    // action's calls to check.
    box.changes = 0;
    box.texts.clear();
    c.act(box);
    EXPECT_EQ(box.changes, c.changes) << c.name;
    EXPECT_EQ(box.edit->Text(), c.after) << c.name;
    // When the action changes the text, the last recorded text must equal the final one, so the
    // handler runs after the change and not before it.
    if (c.changes > 0) {
        ASSERT_FALSE(box.texts.empty());
        EXPECT_EQ(box.texts.back(), c.after);  // the handler sees the new text
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, EditChanges,
    ::testing::Values(
        ChangeCase{"typed_letter", [](EditOnWindow& b) { QTest::keyClick(b.line(), Qt::Key_C); }, 1, "题目abc"},
        ChangeCase{"typed_chinese", [](EditOnWindow& b) { b.type(QString::fromUtf8("库")); }, 1, "题目ab库"},
        ChangeCase{"quote", [](EditOnWindow& b) { b.type("\""); }, 1, "题目ab\""},
        ChangeCase{"input_method_commit",
                   [](EditOnWindow& b) {
                       // The preedit "ti" is only composition and changes no text. The commit
                       // inserts "题库" and counts as one change.
                       QInputMethodEvent preedit(QString::fromUtf8("ti"), {});
                       QApplication::sendEvent(b.line(), &preedit);
                       QInputMethodEvent commit;
                       commit.setCommitString(QString::fromUtf8("题库"));
                       QApplication::sendEvent(b.line(), &commit);
                   },
                   1, "题目ab题库"},
        ChangeCase{"backspace", [](EditOnWindow& b) { QTest::keyClick(b.line(), Qt::Key_Backspace); }, 1, "题目a"},
        ChangeCase{"delete",
                   [](EditOnWindow& b) {
                       // Home puts the caret before 题, so Delete removes it and leaves "目ab".
                       QTest::keyClick(b.line(), Qt::Key_Home);
                       QTest::keyClick(b.line(), Qt::Key_Delete);
                   },
                   1, "目ab"},
        ChangeCase{"paste",
                   [](EditOnWindow& b) {
                       QApplication::clipboard()->setText("xyz");
                       QTest::keyClick(b.line(), Qt::Key_V, Qt::ControlModifier);
                   },
                   1, "题目abxyz"},
        ChangeCase{"paste_lines_keeps_the_first",
                   [](EditOnWindow& b) {
                       // Only the part before the first line break is pasted: "xy\r\n第二行\n第三行"
                       // inserts "xy".
                       QApplication::clipboard()->setText(QString::fromUtf8("xy\r\n第二行\n第三行"));
                       QTest::keyClick(b.line(), Qt::Key_V, Qt::ControlModifier);
                   },
                   1, "题目abxy"},
        ChangeCase{"paste_lines_into_the_middle",
                   [](EditOnWindow& b) {
                       // Left puts the caret between a and b. Shift+Insert pastes "x\ny", and only
                       // "x" goes in, giving "题目axb".
                       QTest::keyClick(b.line(), Qt::Key_Left);
                       QApplication::clipboard()->setText("x\ny");
                       QTest::keyClick(b.line(), Qt::Key_Insert, Qt::ShiftModifier);
                   },
                   1, "题目axb"},
        ChangeCase{"paste_lines_over_a_selection",
                   [](EditOnWindow& b) {
                       // Home then Shift+Right selects 题. Pasting "x\r" replaces it with "x".
                       QTest::keyClick(b.line(), Qt::Key_Home);
                       QTest::keyClick(b.line(), Qt::Key_Right, Qt::ShiftModifier);
                       QApplication::clipboard()->setText("x\r");
                       QTest::keyClick(b.line(), Qt::Key_V, Qt::ControlModifier);
                   },
                   1, "x目ab"},
        ChangeCase{"paste_of_a_leading_line_break",
                   [](EditOnWindow& b) {
                       // The first line here is empty, so nothing is inserted: the text stays, and
                       // no OnChange is raised.
                       QApplication::clipboard()->setText("\r\nxyz");
                       QTest::keyClick(b.line(), Qt::Key_V, Qt::ControlModifier);
                   },
                   0, "题目ab"},
        ChangeCase{"text_set_with_lines", [](EditOnWindow& b) { b.edit->SetText("one\ntwo"); }, 1, "one"},
        ChangeCase{"cut",
                   [](EditOnWindow& b) {
                       // With the caret at the end, Shift+Left selects "b", and Ctrl+X removes it.
                       QTest::keyClick(b.line(), Qt::Key_Left, Qt::ShiftModifier);
                       QTest::keyClick(b.line(), Qt::Key_X, Qt::ControlModifier);
                   },
                   1, "题目a"},
        ChangeCase{"paste_then_undo",
                   [](EditOnWindow& b) {
                       // The paste and the undo are one change each, so two calls; the last
                       // recorded text is the original "题目ab".
                       QApplication::clipboard()->setText("xyz");
                       QTest::keyClick(b.line(), Qt::Key_V, Qt::ControlModifier);
                       QTest::keyClick(b.line(), Qt::Key_Z, Qt::ControlModifier);
                   },
                   2, "题目ab"},
        ChangeCase{"caret_and_selection",
                   [](EditOnWindow& b) {
                       // Moving the caret and changing the selection never raise OnChange.
                       QTest::keyClick(b.line(), Qt::Key_Home);
                       QTest::keyClick(b.line(), Qt::Key_End, Qt::ShiftModifier);
                       QTest::keyClick(b.line(), Qt::Key_Left);
                   },
                   0, "题目ab"},
        ChangeCase{"copy",
                   [](EditOnWindow& b) {
                       b.line()->selectAll();
                       QTest::keyClick(b.line(), Qt::Key_C, Qt::ControlModifier);
                   },
                   0, "题目ab"},
        ChangeCase{"focus_out_and_in",
                   [](EditOnWindow& b) {
                       // The focus leaving and coming back changes no text, so no OnChange is
                       // raised.
                       b.grid->SetFocus();
                       b.edit->SetFocus();
                   },
                   0, "题目ab"},
        ChangeCase{"select_all_typed_over",
                   [](EditOnWindow& b) {
                       // Typing over a full selection replaces it in one change, not a deletion
                       // followed by an insertion.
                       b.line()->selectAll();
                       QTest::keyClick(b.line(), Qt::Key_Q);
                   },
                   1, "q"}),
    [](const auto& info) { return std::string(info.param.name); });

// A box that is only made and shown raises no OnChange, and it starts empty.
TEST(Edit, NoChangeEventWhenMade)
{
    TestWindow window;
    auto* edit = new TEdit(&window);
    int changes = 0;
    edit->OnChange = [&](TComponent*) { ++changes; };
    window.showActive();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit->Text(), "");
}

TEST(Edit, KeyboardEntrySelectsAllAndAClickPutsTheCaret)
{
    EditOnWindow box;
    box.type("abcdef");
    // Focus set from code leaves no selection behind.
    box.grid->SetFocus();
    EXPECT_FALSE(box.line()->hasSelectedText());
    // Tab from the grid is keyboard entry, so the whole text is selected.
    QTest::keyClick(box.grid->view(), Qt::Key_Tab);
    ASSERT_TRUE(box.edit->Focused());
    EXPECT_EQ(box.line()->selectedText(), "abcdef");

    box.grid->SetFocus();
    // Tab enters the box and Backtab leaves it, going back to the grid, so the click below enters
    // the box from outside.
    QTest::keyClick(box.grid->view(), Qt::Key_Tab);  // to the box again, then away backwards
    QTest::keyClick(box.line(), Qt::Key_Backtab);
    EXPECT_TRUE(box.grid->Focused());

    // A click between "abc" and "def".
    QPoint between;
    // The scan runs across the middle row of the line edit until a point maps to caret position 3,
    // between "abc" and "def". If no x does, the point stays null and the assertion stops the
    // test.
    for (int x = 0; x < box.line()->width(); ++x)
        if (box.line()->cursorPositionAt(QPoint(x, box.line()->height() / 2)) == 3) {
            between = QPoint(x, box.line()->height() / 2);
            break;
        }
    ASSERT_FALSE(between.isNull());
    // A mouse click gives the focus but only places the caret; nothing is selected.
    QTest::mouseClick(box.line(), Qt::LeftButton, Qt::NoModifier, between);
    EXPECT_TRUE(box.edit->Focused());
    EXPECT_FALSE(box.line()->hasSelectedText());
    EXPECT_EQ(box.line()->cursorPosition(), 3);
}

TEST(Edit, ShiftTabIntoTheBoxSelectsAllToo)
{
    EditOnWindow box;
    box.type("abc");
    box.grid->SetFocus();
    QTest::keyClick(box.grid->view(), Qt::Key_Backtab);
    // If one Backtab from the grid does not reach the box, one more from the widget now focused is
    // tried.
    if (!box.edit->Focused())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_TRUE(box.edit->Focused());
    EXPECT_EQ(box.line()->selectedText(), "abc");
}

TEST(Edit, TheSelectionShowsOnlyWithTheFocus)
{
    EditOnWindow box;
    // Wide letters make the selection cover many pixels, so the highlight colour surely appears in
    // the render.
    box.type("WWWWWWWW");
    box.line()->selectAll();
    const QRgb highlight = box.line()->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // Renders the line edit and looks for any pixel of exactly the active highlight colour.
    auto highlighted = [&] {
        const QImage image = renderImage(box.line());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == highlight)
                    return true;
        return false;
    };
    EXPECT_TRUE(highlighted());
    box.grid->SetFocus();
    EXPECT_FALSE(highlighted());
    // While the window is inactive the box may keep its selection, but does not show it.
    box.edit->SetFocus();
    box.line()->selectAll();
    // The inactive palette gives the highlight the same colour as the base, so a selection kept
    // while the window is inactive is drawn like the background.
    QPalette inactive = box.line()->palette();
    inactive.setCurrentColorGroup(QPalette::Inactive);
    EXPECT_EQ(inactive.color(QPalette::Highlight), inactive.color(QPalette::Base));
}

TEST(Edit, HasNoLengthLimitOfItsOwn)
{
    EditOnWindow box;
    // 100000 characters pasted at once must all stay, and MaxLength must report 0.
    const QString longText(100000, QLatin1Char('x'));
    QApplication::clipboard()->setText(longText);
    QTest::keyClick(box.line(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.edit->Text().size(), 100000u);
    EXPECT_EQ(box.edit->MaxLength(), 0);
}

TEST(Edit, AFailureInTheHandlerGoesToTheOwnerNotThroughQt)
{
    struct Catcher : TestWindow {
        std::string caught;
        // Rethrows the exception passed to the owner so that its message can be read.
        void HandleException(std::exception_ptr failure) override
        {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                caught = e.what();
            }
        }
    } window;
    auto* edit = new TEdit(&window);
    edit->OnChange = [](TComponent*) { throw std::runtime_error("查询失败"); };
    window.showActive();
    edit->SetFocus();
    // The key makes the handler throw. The exception reaches the window's HandleException, and the
    // text keeps the typed "a" all the same.
    QTest::keyClick(edit->lineEdit(), Qt::Key_A);
    EXPECT_EQ(window.caught, "查询失败");
    EXPECT_EQ(edit->Text(), "a");
}
