/*
 * Sets a query up with the bank's connection string, static cursor and single initial statement,
 * and counts rows by opening a query so configured.
 */
#include "bank/question_bank.h"

#include <string>

#include "vcl/data/ado_query.h"

namespace bank {

void applyQuestionBankSettings(vcl::TADOQuery& query)
{
    query.SetConnectionString(std::string(kConnectionString));
    query.SetCursorType(vcl::TCursorType::ctStatic);
    query.Parameters().Clear();
    // BeginUpdate and EndUpdate bracket the clear and add so the statement list changes as one
    // update.
    query.SQL().BeginUpdate();
    query.SQL().Clear();
    query.SQL().Add(std::string(kInitialStatement));
    query.SQL().EndUpdate();
}

int countQuestions()
{
    vcl::TADOQuery query;
    applyQuestionBankSettings(query);
    query.Open();
    return query.RecordCount();
}

}  // namespace bank
