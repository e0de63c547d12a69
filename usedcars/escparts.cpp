/*
 * Does the shared work of the used-car prospect forms: lookups, numbering, approval, follow-up
 * rows, address and date entry, and the field pages. List lookups run in queries of their own and
 * leave the forms' datasets alone, while follow-ups travel as the current row of
 * dm2->cds_esc_gkjdgj, which is loaded first and then appended to or edited before the follow-up
 * form opens. Failed reads of lists, level days and postcodes are logged and editing goes on, but
 * a missing prospect number throws.
 */
#include "usedcars/escparts.h"

#include "core/configure.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/documentform.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "core/formparts.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escsql.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QTabWidget>
#include <QLineEdit>
#include <QPalette>

namespace tarvik {

namespace {

// Collects the lists behind the four public list helpers. A failure is logged rather than passed
// on, and rows gathered before it are still returned.
QStringList firstColumn(PrivateQuery& q, const QString& sql, const Params& params) {
    QStringList out;
    try {
        q.open(sql, params);
        for (q->First(); !q->Eof(); q->Next()) {
            // Trimming comes before the blank and duplicate tests, so "A ", "" and "A" end up as
            // the single entry "A". The first occurrence is kept, which preserves the order of the
            // statement.
            const QString v = q->Fields(0).AsString().trimmed();
            if (!v.isEmpty()) out << v;
        }
    } catch (const Error&) {
        LogCaught();
    }
    out.removeDuplicates();
    return out;
}

} // namespace

HeadOfficeQuery::HeadOfficeQuery() : PrivateQuery(dm->zb_sktcnt, dm2->esc_tmp->ProviderName()) {}

bool EnsureHeadOfficeLink() {
    try {
        HeadOfficeQuery q;
        // Only an exception counts as a broken link. The answer of open is ignored, so a select
        // without rows still passes.
        q.open(EscSql("link_check"));
        return true;
    } catch (const Error&) {
        LogCaught();
        return ConnectHeadOfficeServer();
    }
}

QString NewUsedCarProspectNumber(const QString& side) {
    QString date, time;
    GetServerDate(&date, &time);
    // This reopens the shared scratch dataset esc_tmp, so a caller must not expect rows it had
    // there to survive the call.
    OpenWith(*dm2->esc_tmp, EscSql("prospect_number"),
             {{QStringLiteral("czdx"), side},
              {QStringLiteral("rq"), date},
              {QStringLiteral("jxsh"), DealerCode.trimmed()}});
    const QString number = dm2->esc_tmp->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    // Throwing keeps the caller from carrying on with a blank number as if one had been drawn.
    if (number.isEmpty()) throw DataSetError(QStringLiteral("无法取得接待编号。"));
    return number;
}

QStringList EscList(const char* statement, const Params& params) {
    return EscListOfSql(EscSql(statement), params);
}

QStringList EscListOfSql(const QString& sql, const Params& params) {
    PrivateQuery q;
    return firstColumn(q, sql, params);
}

QStringList EscHeadOfficeList(const char* statement, const Params& params) {
    HeadOfficeQuery q;
    return firstColumn(q, EscSql(statement), params);
}

QStringList EscHeadOfficeListOfSql(const QString& sql, const Params& params) {
    HeadOfficeQuery q;
    return firstColumn(q, sql, params);
}

// The items function is stored in the box and runs again on later drop-downs, so everything it
// captures must live as long as the box does.
void SetPickList(DBComboBox* box, std::function<QStringList()> items, bool typing, bool readNow) {
    box->setDropDownFill(items);
    box->setListOnly(!typing);
    if (readNow) box->setItems(items());
}

bool ApproveUsedCarProspect(ClientDataSet& ds) {
    if (!EscText(&ds, "qrr").isEmpty()) {
        MessageBox(QStringLiteral("该潜在客户信息已经审核."), QStringLiteral("提示"), MsgIcon::Information);
        return false;
    }
    if (MessageBox(QStringLiteral("要审核该潜在客户信息吗？"), QStringLiteral("提示"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return false;
    // The stamp is fetched before the row enters edit state, so a failing server call leaves the
    // row untouched.
    const QString stamp = GetServerTimeStamp();
    // A row already being edited or inserted must not be put into edit again; its pending changes
    // go out together with the approval.
    if (ds.State() == dsBrowse) ds.Edit();
    ds.FieldByName(QStringLiteral("qrr")).SetAsString(OperatorName);
    ds.FieldByName(QStringLiteral("qrsj")).SetAsString(stamp);
    if (!ApplyChanges(ds)) {
        MessageBox(QStringLiteral("潜在客户信息审核失败。"), QStringLiteral("提示"), MsgIcon::Information);
        return false;
    }
    MessageBox(QStringLiteral("潜在客户信息审核成功。"), QStringLiteral("提示"), MsgIcon::Information);
    return true;
}

QString LevelFollowUpDate(const QString& from, const QString& level) {
    int days = 0;
    try {
        QueryInteger(EscSql("level_days"), QStringLiteral("ts"), days,
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("lb"), level}});
    } catch (const Error&) {
        LogCaught();
    }
    // The addition follows the calendar: "20240130" with 3 days gives "20240202". Text that is not
    // a valid date, including an empty one, comes back trimmed and otherwise unchanged, and a
    // failed lookup leaves 0 days to add.
    const QDate d = QDate::fromString(from.trimmed(), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.addDays(days).toString(QStringLiteral("yyyyMMdd")) : from.trimmed();
}

QVector<GridColumn> EscColumns(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QVector<GridColumn> out;
    for (const auto& [field, caption] : pairs)
        out.append({QLatin1String(field), QString::fromUtf8(caption)});
    return out;
}

void WidenColumns(QVector<GridColumn>& columns, const QStringList& fields, int width) {
    for (GridColumn& c : columns)
        if (fields.contains(c.fieldName)) c.width = width;
}

QString EscText(const ClientDataSet* ds, const char* field) {
    if (!ds || !ds->Active()) return QString();
    const Field* f = ds->FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// A field the dataset lacks is skipped silently, which lets one set of defaults serve datasets
// with different columns. Unlike EscText it needs a non-null dataset, and the callers here put the
// row into insert or edit state first.
void EscPut(ClientDataSet* ds, const char* field, const QString& value) {
    if (Field* f = ds->FindField(QLatin1String(field))) f->SetAsString(value);
}

void AddFieldPage(DocumentForm& form, QTabWidget* pages, const QString& caption) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    pages->addTab(page, caption);
    form.setFieldGrid(grid);
}

// Call this after the last field has been added. It detaches the form from the last page's grid,
// and a field placed on a page later would land in the row that stretches.
void EndFieldPages(DocumentForm& form, QTabWidget* pages) {
    form.setFieldGrid(nullptr);
    // rowCount() is one past the last used row, so the stretch goes to an empty row and the field
    // rows keep their natural height.
    for (int i = 0; i < pages->count(); ++i)
        if (auto* grid = qobject_cast<QGridLayout*>(pages->widget(i)->layout()))
            grid->setRowStretch(grid->rowCount(), 1);
}

FormAction* NamedAction(FormAction* action, const char* objectName) {
    action->setObjectName(QString::fromUtf8(objectName));
    return action;
}

QStringList UsedCarClasses() {
    return {QStringLiteral("小轿车"), QStringLiteral("小客车"), QStringLiteral("小货车"), QStringLiteral("越野车"),
            QStringLiteral("旅行车"), QStringLiteral("跑车"),   QStringLiteral("大客车"), QStringLiteral("大货车"),
            QStringLiteral("重型卡车"), QStringLiteral("商用车"), QStringLiteral("皮卡"), QStringLiteral("轻型卡车"),
            QStringLiteral("中型卡车"), QStringLiteral("微型车")};
}

void UpperCaseEdits(DocumentForm& form, const QStringList& fields) {
    for (const QString& f : fields)
        if (auto* e = qobject_cast<QLineEdit*>(form.control(f))) {
            // textEdited fires for typing but not for setText, so the correction below does not
            // call itself again and values loaded by the program are not altered.
            QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                if (t == t.toUpper()) return;
                // setText moves the cursor to the end, so the position is put back. Typing b
                // between A and C gives "AbC" with the cursor at 2, and it is still at 2 in "ABC".
                const int at = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(at);
            });
        }
}

QVector<DBDateEdit*> AddDatePickers(DocumentForm& form, const QStringList& fields, std::function<bool()> enabled) {
    QVector<DBDateEdit*> pickers;
    for (const QString& name : fields) {
        auto* picker = new DBDateEdit;
        picker->setObjectName(name + QStringLiteral("_picker"));
        picker->setCalendarPopup(true);
        PutBesideControl(form.control(name), picker);
        pickers << picker;
        // dateChanged also fires when code sets the picker, so the condition is asked at each
        // change instead of once at setup. With the form as context object, the connection ends
        // when the form is destroyed, which the captured reference relies on.
        QObject::connect(picker, &QDateEdit::dateChanged, &form, [&form, picker, name, enabled] {
            if (!enabled() || !form.master()->Active()) return;
            RunGuarded([&form, picker, name] {
                ClientDataSet* ds = form.master();
                if (ds->State() == dsBrowse) ds->Edit();
                ds->FieldByName(name).SetAsString(picker->value());
                // Post takes the whole row, so edits still pending in other fields are posted
                // along with the date.
                ds->Post();
            });
        });
    }
    return pickers;
}

void ApplyAddressChange(ClientDataSet& ds, const QString& changed, const QString& addressField) {
    if (!ds.Active()) return;
    if (ds.State() == dsBrowse) ds.Edit();
    // The dependent parts are emptied before they are read back below; otherwise a new province
    // would be joined to the old city and district.
    if (changed == QLatin1String("sf")) {
        EscPut(&ds, "cs", QString());
        EscPut(&ds, "xq", QString());
    } else if (changed == QLatin1String("cs")) {
        EscPut(&ds, "xq", QString());
    }
    const QString sf = EscText(&ds, "sf"), cs = EscText(&ds, "cs"), xq = EscText(&ds, "xq");
    // The address becomes exactly the three parts joined, replacing its former content: 江苏省, 南京市
    // and 玄武区 give 江苏省南京市玄武区. After a change of province only the province is left.
    ds.FieldByName(addressField).SetAsString(sf + cs + xq);
    // A province alone does not determine a postcode, so yb and qh keep their values until a city
    // or district is chosen. They also stay when the lookup fails or open answers false.
    if (changed == QLatin1String("sf")) return;
    PrivateQuery q;
    Params params{{QStringLiteral("sf"), sf}, {QStringLiteral("cs"), cs}};
    if (changed == QLatin1String("xq")) params.append({QStringLiteral("xq"), xq});
    try {
        if (q.open(EscSql(changed == QLatin1String("xq") ? "district_codes" : "city_codes"), params)) {
            EscPut(&ds, "yb", q.text(QStringLiteral("yb")));
            EscPut(&ds, "qh", q.text(QStringLiteral("dhqh")));
        }
    } catch (const Error&) {
        LogCaught();
    }
}

void LoadUsedCarFollowUps(const QString& prospectNo, const char* side) {
    OpenWith(*dm2->cds_esc_gkjdgj, EscSql("followups"),
             {{QStringLiteral("jxsh"), DealerCode.trimmed()},
              {QStringLiteral("zyh"), prospectNo.trimmed()},
              {QStringLiteral("ss"), QLatin1String(side)}});
}

void StartUsedCarFollowUp(const QString& prospectNo, const char* side) {
    ClientDataSet* gj = dm2->cds_esc_gkjdgj;
    QString date, time;
    GetServerDate(&date, &time);
    // The dataset must already be open, which LoadUsedCarFollowUps sees to. The row exists before
    // the form is shown, because the request passes the prospect and side but not the row's
    // defaults.
    gj->Append();
    EscPut(gj, "jxsh", DealerCode.trimmed());
    EscPut(gj, "zyh", prospectNo.trimmed());
    EscPut(gj, "gjr", OperatorName);
    EscPut(gj, "gjsj", date + time);
    EscPut(gj, "ss", QLatin1String(side));
    EscPut(gj, "fs", QStringLiteral("去电"));
    const int result = ShowFormModal({.className = QString::fromLatin1(kUsedCarFollowUp),
                                      .openMode = QStringLiteral("new"),
                                      .properties = {{QStringLiteral("EditMode"), QStringLiteral("new")},
                                                     {QStringLiteral("ProspectNo"), prospectNo.trimmed()},
                                                     {QStringLiteral("ProspectSide"), QLatin1String(side)}}});
    // A negative result means the form never opened, so nobody else will finish the row. After a
    // form that did open, the row is left as that form left it.
    if (result < 0 && gj->State() != dsBrowse) gj->Cancel();
}

void OpenUsedCarFollowUp(const QString& prospectNo, const char* side) {
    ClientDataSet* gj = dm2->cds_esc_gkjdgj;
    if (!gj->Active() || gj->IsEmpty()) return;
    // The row is in edit state before the form opens, which is why a form that fails to open has
    // to be followed by Cancel.
    gj->Edit();
    FormRequest request{.className = QString::fromLatin1(kUsedCarFollowUp),
                        .properties = {{QStringLiteral("ProspectNo"), prospectNo.trimmed()},
                                       {QStringLiteral("ProspectSide"), QLatin1String(side)}}};
    if (!EscText(gj, "qrr").isEmpty()) request.disabled << QStringLiteral("保存");
    if (ShowFormModal(request) < 0 && gj->State() != dsBrowse) gj->Cancel();
}

} // namespace tarvik
