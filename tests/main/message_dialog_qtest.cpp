// The message dialog that asks before a deletion, and the system's message box that asks before closing
// the window: caption, icon, buttons, default button and what each way of answering them returns.
#include "modal_box_watcher.h"
#include "vcl/widgets/application.h"
#include "vcl/widgets/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace vcl;

// The default-built watcher records each box; here MessageDlg is expected to return mrOk, the
// box's default button. The box is application-modal, with the Question icon and the "Confirm"
// caption.
TEST(MessageDlg, ConfirmationHasOkAndCancelWithOkAsDefault)
{
    testing_support::ModalBoxWatcher boxes;
    EXPECT_EQ(MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrOk);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const auto& box = boxes.boxes()[0];
    EXPECT_EQ(box.caption, "Confirm");
    EXPECT_EQ(box.text, "Delete record?");
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(box.defaultButton, "OK");
    EXPECT_TRUE(box.applicationModal);
}

// This watcher answers by pressing the button named "Cancel".
TEST(MessageDlg, CancelButtonGivesCancel)
{
    testing_support::ModalBoxWatcher boxes("Cancel");
    EXPECT_EQ(MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrCancel);
}

// Escape and closing the box count as Cancel.
class MessageDlgDismissal : public testing::TestWithParam<bool> {};

// The parameter selects the answer: true presses Escape, false closes the box. MessageDlg blocks
// until answered, so a 5 ms timer acts on whichever QMessageBox is the active modal widget.
TEST_P(MessageDlgDismissal, CountsAsCancel)
{
    const bool byEscape = GetParam();
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [byEscape] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (byEscape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        }
    });
    timer.start();
    EXPECT_EQ(MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrCancel);
}

// The instances are named "escape" and "close" after the parameter.
INSTANTIATE_TEST_SUITE_P(Ways, MessageDlgDismissal, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "escape" : "close"; });

// mtCustom takes its caption from the application's path: built from "/opt/LOOKUP.EXE", it gives
// "Lookup". The other types have fixed captions.
TEST(MessageDlg, CaptionsFollowTheType)
{
    TApplication application("/opt/LOOKUP.EXE");
    EXPECT_EQ(messageDlgCaption(TMsgDlgType::mtWarning), "Warning");
    EXPECT_EQ(messageDlgCaption(TMsgDlgType::mtError), "Error");
    EXPECT_EQ(messageDlgCaption(TMsgDlgType::mtInformation), "Information");
    EXPECT_EQ(messageDlgCaption(TMsgDlgType::mtConfirmation), "Confirm");
    EXPECT_EQ(messageDlgCaption(TMsgDlgType::mtCustom), "Lookup");
}

// The watcher lives in its own scope so it is gone before the second call. That call is answered
// only by the timer's Escape, which yields mrNo.
TEST(MessageDlg, YesNoAnswersYesByDefaultAndNoOnEscape)
{
    {
        testing_support::ModalBoxWatcher boxes;
        EXPECT_EQ(MessageDlg("Go on?", TMsgDlgType::mtWarning, mbYes | mbNo), mrYes);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
    }
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Escape);
    });
    timer.start();
    EXPECT_EQ(MessageDlg("Go on?", TMsgDlgType::mtWarning, mbYes | mbNo), mrNo);
}

// One system message box case: the MB_ flags passed in, how the box is answered, the expected ID
// result, and the icon, button texts and default button the box must show.
struct MessageBoxCase {
    const char* name;
    unsigned flags;
    std::function<void(QMessageBox&)> answer;
    int result;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString defaultButton;
};

class SystemMessageBox : public testing::TestWithParam<MessageBoxCase> {};

// The timer records the box's buttons, default button, icon and modality before answering it.
TEST_P(SystemMessageBox, AnswersAsTheButtonPressed)
{
    const MessageBoxCase& c = GetParam();
    TApplication application("/opt/LOOKUP.EXE");
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool applicationModal = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A non-empty button list means this box was already handled, so later ticks neither
        // record nor answer it again.
        if (!box || !buttons.isEmpty())
            return;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        icon = box->icon();
        applicationModal = box->windowModality() == Qt::ApplicationModal;
        c.answer(*box);
    });
    timer.start();
    // MessageBox takes text, caption and flags and returns an ID value such as IDYES or IDNO.
    EXPECT_EQ(application.MessageBox("无法保存。", application.Title(), c.flags), c.result);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(defaultButton, c.defaultButton);
    EXPECT_EQ(icon, c.icon);
    EXPECT_TRUE(applicationModal);
}

void pressEnter(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }
void pressEscape(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }
// The first button is 是(&Y) in the order kYesNo expects.
void clickYes(QMessageBox& box) { box.buttons().value(0)->click(); }
void closeBox(QMessageBox& box) { box.close(); }

// The order of the yes/no box's buttons, Yes first.
const QStringList kYesNo{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};

// Enter takes the default button: MB_DEFBUTTON2 makes that No, and otherwise it is Yes. Escape and
// closing give IDNO on a yes/no box; on the OK-only box, Escape gives IDOK.
INSTANTIATE_TEST_SUITE_P(
    Answers, SystemMessageBox,
    testing::Values(
        MessageBoxCase{"yes_no_enter_takes_the_second", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, pressEnter, IDNO,
                       QMessageBox::Warning, kYesNo, QStringLiteral("否(&N)")},
        MessageBoxCase{"yes_no_escape_is_no", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, pressEscape, IDNO,
                       QMessageBox::Warning, kYesNo, QStringLiteral("否(&N)")},
        MessageBoxCase{"yes_no_closed_is_no", MB_YESNO | MB_ICONWARNING, closeBox, IDNO, QMessageBox::Warning, kYesNo,
                       QStringLiteral("是(&Y)")},
        MessageBoxCase{"yes_no_yes", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, clickYes, IDYES, QMessageBox::Warning,
                       kYesNo, QStringLiteral("否(&N)")},
        MessageBoxCase{"yes_no_enter_takes_the_first", MB_YESNO | MB_ICONQUESTION, pressEnter, IDYES,
                       QMessageBox::Question, kYesNo, QStringLiteral("是(&Y)")},
        MessageBoxCase{"ok_error", MB_OK | MB_ICONERROR, pressEscape, IDOK, QMessageBox::Critical, QStringList{"OK"},
                       QStringLiteral("OK")}),
    [](const testing::TestParamInfo<MessageBoxCase>& info) { return std::string(info.param.name); });

}  // namespace
