// layoutdesk: lists the report templates beside the program and opens them in the designer.

#include "core/moneytext.h"
#include "layoutdesk/reportf.h"
#include "platform/report/report.h"
#include "platform/text/qttranslations.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tarvik::LoadQtTranslations(app); // the file dialogs and edit menus in Chinese
    QApplication::setApplicationName(QStringLiteral("报表设计"));
    // Previews print capital money exactly as the client does.
    tarvik::report::Report::SetMoneyTextFunction(&tarvik::MoneyToChinese);
    tarvik::layoutdesk::Treportf form;
    form.show();
    return app.exec();
}
