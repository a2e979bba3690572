/*
 * Turns Windows-style message-box flags and dialog types and button sets into a QMessageBox, runs
 * it, and turns the pressed button back into the Windows or dialog result codes. ShowErrorBox and
 * ShowStartupFailureBox only pass fixed flags to ShowMessageBox, and MessageDlg takes its caption
 * from messageDlgCaption. Both paths run the box through execModal. execModal releases any mouse
 * grab and runs the box application-modal. Afterwards it gives activation and focus back to the
 * window and control that had them, if they still exist and are visible.
 */
#include "vcl/widgets/message_box.h"

#include "vcl/widgets/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <utility>
#include <vector>

namespace vcl {

namespace {

QString toQString(const std::string& text) { return QString::fromStdString(text); }

// Windows shows CR LF as one line break; Qt's labels want a bare line feed for that.
QString displayText(const std::string& text) { return toQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Runs a box modal to every window of the program, then gives the focus back to where it was.
int execModal(QMessageBox& box)
{
    // A widget left holding the mouse grab would keep taking mouse events, so the grab is released
    // before the box runs.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // QPointer reads null if the window or control is destroyed while the box runs, so the restore
    // below skips it.
    const QPointer<QWidget> activeWindow = QApplication::activeWindow();
    const QPointer<QWidget> focused = QApplication::focusWidget();
    box.setWindowModality(Qt::ApplicationModal);
    const int result = box.exec();
    if (activeWindow && activeWindow->isVisible())
        activeWindow->activateWindow();
    if (focused && focused->isVisible())
        focused->setFocus(Qt::ActiveWindowFocusReason);
    return result;
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only the icon nibble is read. MB_ICONWARNING | MB_YESNO (0x34) masks to 0x30 and picks
    // Warning; any unlisted nibble leaves no icon.
    switch (flags & 0xF0u) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, toQString(caption), displayText(text));
    box.setTextFormat(Qt::PlainText);
    // The low nibble chooses the buttons. Any value but MB_YESNO falls through to the single OK
    // button.
    if ((flags & 0xFu) == MB_YESNO) {
        // The system's own words on a Chinese system.
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        // Bits 0xF00 choose the default. MB_DEFBUTTON2 makes No the default; any other value makes
        // it Yes.
        box.setDefaultButton((flags & 0xF00u) == MB_DEFBUTTON2 ? no : yes);
        box.setEscapeButton(no);
        execModal(box);
        // Escape and closing the box press the escape button No, so anything but a click on Yes
        // answers IDNO.
        return box.clickedButton() == yes ? IDYES : IDNO;
    }
    // The error box's button keeps the word it has always had, whatever catalogue Qt's own texts use.
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.setEscapeButton(box.defaultButton());
    execModal(box);
    // There is one button, so every way of closing the box answers IDOK.
    return IDOK;
}

void ShowErrorBox(const std::string& text, const std::string& caption)
{
    ShowMessageBox(text, caption, MB_OK | MB_ICONERROR);
}

void ShowStartupFailureBox(const std::string& text)
{
    ShowMessageBox(text, "Application Error", MB_OK | MB_ICONERROR);
}

std::string messageDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    case TMsgDlgType::mtCustom: break;
    }
    // With no Application object, mtCustom gets an empty caption.
    return Application ? Application->Title() : std::string();
}

TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpContext*/)
{
    // Buttons are added in this order, and the first of mbYes or mbOK met becomes the default.
    // With mbYes | mbOK, Yes is the default.
    static const std::pair<TMsgDlgBtn, std::pair<const char*, TModalResult>> kButtons[] = {
        {mbYes, {"&Yes", mrYes}},       {mbNo, {"&No", mrNo}},          {mbOK, {"OK", mrOk}},
        {mbCancel, {"Cancel", mrCancel}}, {mbAbort, {"&Abort", mrAbort}}, {mbRetry, {"&Retry", mrRetry}},
        {mbIgnore, {"&Ignore", mrIgnore}},
    };
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: break;
    }
    QMessageBox box(icon, toQString(messageDlgCaption(type)), displayText(message));
    box.setTextFormat(Qt::PlainText);

    std::vector<std::pair<QAbstractButton*, TModalResult>> results;
    QPushButton* defaultButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* noButton = nullptr;
    for (const auto& [flag, button] : kButtons) {
        if (!(buttons & flag))
            continue;
        // Every button gets the same role, so the result is found by matching the clicked button's
        // pointer in results, not by its role.
        QPushButton* pushButton = box.addButton(QString::fromLatin1(button.first), QMessageBox::ActionRole);
        results.emplace_back(pushButton, button.second);
        if (flag == mbOK) okButton = pushButton;
        if (flag == mbCancel) cancelButton = pushButton;
        if (flag == mbNo) noButton = pushButton;
        if (!defaultButton && (flag == mbOK || flag == mbYes))
            defaultButton = pushButton;
    }
    if (defaultButton)
        box.setDefaultButton(defaultButton);
    // Escape and closing the box press Cancel, else No, else OK.
    QPushButton* escapeButton = cancelButton ? cancelButton : noButton ? noButton : okButton;
    if (escapeButton)
        box.setEscapeButton(escapeButton);

    execModal(box);
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    // Reached when the clicked button is none of those added here, for example when buttons names
    // no button at all.
    return mrCancel;
}

}  // namespace vcl
