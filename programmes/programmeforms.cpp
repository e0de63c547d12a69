#include "programmes/programmeforms.h"

#include "core/dispatch.h"
#include "programmes/ggcbml.h"
#include "programmes/ggys.h"
#include "programmes/ggzlpg.h"
#include "programmes/planlist.h"
#include "programmes/schdml.h"

namespace tarvik {

void RegisterProgrammeForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tewcxmlf"), [] { return new Tewcxmlf; });
    forms.add(QStringLiteral("Txzcxmlf"), [] { return new Txzcxmlf; });
    forms.add(QStringLiteral("Tencxmlf"), [] { return new Tencxmlf; });
    forms.add(QStringLiteral("Tzxcxmlf"), [] { return new Tzxcxmlf; });
    forms.add(QStringLiteral("Tkycxmlf"), [] { return new Tkycxmlf; });
    forms.add(QStringLiteral("Tyccxmlf"), [] { return new Tyccxmlf; });
    forms.add(QStringLiteral("Tggysf"), [] { return new Tggysf; });
    forms.add(QStringLiteral("Tggcbmlf"), [] { return new Tggcbmlf; });
    forms.add(QStringLiteral("Tggzlpgf"), [] { return new Tggzlpgf; });
    forms.add(QStringLiteral("Tschdmlf"), [] { return new Tschdmlf; });
}

} // namespace tarvik
