#include "main/main.h"

#include "bank/question_bank.h"
#include "search/search_statement.h"
#include "vcl/data/ado_query.h"
#include "vcl/widgets/application.h"
#include "vcl/widgets/edit.h"
#include "vcl/widgets/error_text.h"
#include "vcl/widgets/message_box.h"
#include "vcl/widgets/status_bar.h"

#include <string>

TForm1* Form1 = nullptr;

TForm1::TForm1(vcl::TComponent* Owner) : vcl::TForm(Owner)
{
    BeginDescription();
    applyDescription();
    FinishDescription();
}

void TForm1::FormCreate(vcl::TComponent* /*Sender*/)
{
    followBankChanges();
    // While the bank is not open this raises: the error box says so and the status line stays empty
    // until a search first opens the bank.
    showQuestionCount(qry1->RecordCount());
}

void TForm1::showQuestionCount(int count)
{
    questionCount_ = count;
    StatusBar1->Panels()[0]->SetText("数据库中共有问题： " + std::to_string(count) + " 条");
}

void TForm1::followBankChanges()
{
    // Only rows that reach the bank change its count; the number of matches is shown nowhere.
    qry1->AfterPost = [this](vcl::TDataSet&, bool inserted) {
        if (inserted && questionCount_)
            showQuestionCount(*questionCount_ + 1);
    };
    qry1->AfterDelete = [this](vcl::TDataSet&) {
        if (questionCount_)
            showQuestionCount(*questionCount_ - 1);
    };
}

std::optional<std::string> TForm1::savePendingChange()
{
    if (!qry1->Active() || !vcl::isEditing(qry1->State()))
        return std::nullopt;
    try {
        qry1->CheckBrowseMode();
    } catch (const std::exception& refusal) {
        return std::string(refusal.what());
    }
    return std::nullopt;
}

bool TForm1::CloseQuery()
{
    const std::optional<std::string> refusal = savePendingChange();
    if (!refusal)
        return true;
    // Closing anyway drops the change; staying keeps it pending, to be copied or taken back with Escape.
    const std::string question = vcl::errorBoxText(*refusal) + "\n" + "所做的修改无法保存。仍要关闭窗口吗？";
    const int answer = vcl::Application->MessageBox(question, vcl::Application->Title(),
                                                    vcl::MB_YESNO | vcl::MB_ICONWARNING | vcl::MB_DEFBUTTON2);
    if (answer != vcl::IDYES)
        return false;
    qry1->Cancel();
    return true;
}

void TForm1::FormShow(vcl::TComponent* /*Sender*/)
{
    edt1->SetFocus();
}

void TForm1::edt1Change(vcl::TComponent* /*Sender*/)
{
    const std::string statement = search::statementFor(edt1->Text());
    // A change typed into the full-text view is saved first, as a move of the current row would save it.
    // One the bank refuses is dropped after one box that says so, and the search runs as typed.
    if (const std::optional<std::string> refusal = savePendingChange()) {
        qry1->Cancel();
        vcl::Application->MessageBox(vcl::errorBoxText(*refusal) + "\n" + "所做的修改没有保存，已被放弃。",
                                     vcl::Application->Title(), vcl::MB_OK | vcl::MB_ICONERROR);
    }
    qry1->Close();
    qry1->SQL().Clear();
    qry1->SQL().Add(statement);
    qry1->Open();
    // A bank that could not be opened at start is counted once a search opens it: the whole bank, not
    // the matches.
    if (!questionCount_)
        showQuestionCount(statement == search::kWholeBankStatement ? qry1->RecordCount() : bank::countQuestions());
}
