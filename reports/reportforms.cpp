#include "reports/reportforms.h"

#include "core/dispatch.h"

namespace tarvik {

// Called from app/allforms.cpp (and checked by the folder-index test) once the first form is here.
void RegisterReportForms() {
    [[maybe_unused]] FormRegistry& forms = Forms();
}

} // namespace tarvik
