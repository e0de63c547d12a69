/*
 * Builds the tool bars and message boxes of the pricing dialogs and runs work whose failure has to
 * end as text. The AddToolAction overloads all end in the one taking an ActionSpec, which creates
 * the action and puts it on the bar. RunDealerProcedure joins RunReporting, which turns an
 * exception into a message, with Say, which shows it. It works in the shared dataset dm->cds_pub,
 * so whatever that held is gone after the call.
 */
#include "pricing/pricingui.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"

#include "core/sharedroutines.h"
#include "platform/data/logcategories.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValidator>

namespace tarvik {

QToolBar* TopToolBar(QWidget* form, QVBoxLayout* layout) {
    auto* bar = new QToolBar(form);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);
    return bar;
}

FormAction* AddToolAction(QWidget* owner, QToolBar* bar, const ActionSpec& decl, std::function<void()> body) {
    auto* a = new FormAction(decl, std::move(body), owner);
    a->addTo(bar);
    return a;
}

FormAction* AddToolAction(QWidget* owner, QToolBar* bar, const QString& caption, std::function<void()> body) {
    return AddToolAction(owner, bar, ActionSpec{.caption = caption}, std::move(body));
}

FormAction* AddToolAction(QWidget* owner, QToolBar* bar, const QString& caption, const QString& hint,
                          std::function<void()> body) {
    FormAction* a = AddToolAction(owner, bar, ActionSpec{.caption = caption}, std::move(body));
    if (!hint.isEmpty()) a->setToolTip(hint);
    return a;
}

void Say(const QString& text, const QString& caption) {
    MessageBox(text, caption, MsgIcon::Information);
}

bool AskYes(const QString& text, const QString& caption, bool defaultYes) {
    return MessageBox(text, caption, MsgIcon::Question, {mbYes, mbNo}, defaultYes ? mbYes : mbNo) == mbYes;
}

bool HasRows(const ClientDataSet* ds) {
    return ds && ds->Active() && !ds->IsEmpty();
}

// Walks with the cursor of ds itself, so the row that was current is lost and the first row is
// current afterwards. An empty dataset passes through unchanged.
void MarkEveryRow(ClientDataSet* ds, const QString& field, const QString& value) {
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        ds->FieldByName(field).SetValue(value);
        ds->Post();
    }
    ds->First();
}

void FillRowCountChoices(QComboBox* box) {
    box->addItems({QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("1000"),
                   QStringLiteral("10000"), QStringLiteral("50000"), QStringLiteral("全部")});
    box->setCurrentIndex(0);
    box->setToolTip(QStringLiteral("检索结果取多少条"));
}

// Tries two sources in two formats: the stored ServerDate with dashes, then GetServerDate as eight
// digits without them. If neither parses, the clock of this machine decides, so callers get a
// valid date in every case.
QDate ServerToday() {
    QDate d = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        QString date, time;
        GetServerDate(&date, &time);
        d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    }
    return d.isValid() ? d : QDate::currentDate();
}

namespace {

// Typed letters arrive in upper case.
class UpperCaseValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

void UpperCaseInput(QLineEdit* edit) {
    // setValidator does not take ownership; the edit as parent deletes the validator.
    edit->setValidator(new UpperCaseValidator(edit));
}

// error is written only on failure, so the caller passes it in empty. False with an empty error
// means a refusal that RefusalTold reports as already shown. Exceptions of other types pass
// through.
bool RunReporting(const std::function<void()>& body, QString& error) {
    try {
        body();
        return true;
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e)) error = e.message(); // a refusal: told as received, not again
    } catch (const std::exception& e) {
        LogCaught();
        error = QString::fromUtf8(e.what());
    }
    return false;
}

void RunDealerProcedure(const QString& procedure, const QString& ok, const QString& failedPrefix) {
    QString error;
    const bool done = RunReporting(
        [&] {
            // Closing belongs to the guarded body, so a failure there is reported like one of the
            // procedure.
            ClientDataSet& pub = *dm->cds_pub;
            pub.Close();
            ExecuteWith(pub, QStringLiteral("exec %1 :jxsh").arg(procedure),
                        {{QStringLiteral("jxsh"), DealerCode}});
        },
        error);
    Say(done ? ok : failedPrefix + error);
}

} // namespace tarvik
