#pragma once

// The printed forms of the plan families: the approval form ("审批单" of the list) and the
// application form ("打印" of the write-off form), each from the family's template in the folder
// "report", with the plan, its lines and the dealer's row, the server date as "rq" and the operator
// as "czymc".

namespace tarvik {

class PlanListForm;

enum class PlanPrint { Approval, Application };

void PrintPlanForm(PlanListForm& list, PlanPrint kind);

} // namespace tarvik
