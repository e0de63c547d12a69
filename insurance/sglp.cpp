/*
 * Builds the dialog that enters one accident claim and sends claims to the server. The dialog
 * edits the current row of the shared dataset cds_sglp in place, beside read-only fields read from
 * cds_bxdl. Saving and deleting take the same path: the row becomes named parameters, and its
 * statement goes out in one batch with the one that renews the policy's total. After a successful
 * save the local edits are dropped and the dataset is read again, so the rows shown next are the
 * server's. A new row must already be inserted when the dialog is constructed, since the
 * constructor starts nothing but an edit.
 */
#include "insurance/sglp.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "core/sharedroutines.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "pricing/pricingui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Supplies the grid's columns and the dialog's labels. The constructor uses the result of its
// lookup here directly, so a field added to its loop needs an entry in this table too.
struct ClaimField {
    const char* field;
    const char* label;
};
const ClaimField kClaimFields[] = {
    {"bh", "序号"},         {"cxrq", "出险日期"}, {"cxdd", "出险地点"}, {"cxms", "出险描述"},
    {"pfje", "赔付金额"},   {"pfrq", "赔付日期"}, {"dsy", "定损员"},   {"czy", "操作员"},
    {"rq", "录入日期"},     {"memo", "备注"},
};

Params claimValues(const ClientDataSet* claims) {
    Params p;
    for (const char* f : {"jxsh", "bdhm", "cxrq", "cxdd", "cxms", "pfrq", "dsy", "czy", "rq", "memo"})
        p.push_back({QString::fromLatin1(f), PolicyText(claims, f)});
    // Amount and number travel as numbers, unlike the texts above.
    p.push_back({QStringLiteral("pfje"), claims->FieldByName(QStringLiteral("pfje")).AsFloat()});
    p.push_back({QStringLiteral("bh"), claims->FieldByName(QStringLiteral("bh")).AsInteger()});
    return p;
}

// The claim's own statement followed by the policy's new total, in one transaction.
bool runWithTotal(const char* statement, const ClientDataSet* claims) {
    const Params values = claimValues(claims);
    // Both statements draw on the same values, each taking those it uses. The claim goes first so
    // that the total is computed with its change included.
    const SqlBatch batch{{BxSql(statement), ParamsUsedBy(BxSql(statement), values)},
                         {BxSql("claim_total"), ParamsUsedBy(BxSql("claim_total"), values)}};
    return RunInOneTransaction(batch);
}

} // namespace

QVector<GridColumn> ClaimColumns() {
    QVector<GridColumn> columns;
    for (const ClaimField& f : kClaimFields)
        columns.append(GridColumn(QLatin1String(f.field), S(f.label)));
    return columns;
}

// The dataset itself is not touched: the deleted row stays in it until the caller reads the claims
// again.
bool DeleteClaim(ClientDataSet* claims) {
    return runWithTotal("claim_delete", claims);
}

Tsglpnrf::Tsglpnrf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("sglpnrf"));
    setWindowTitle(S("事故理赔"));
    ClientDataSet* claims = dm2->cds_sglp;
    ClientDataSet* policy = dm->cds_bxdl;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    save_btn = AddToolAction(this, bar, S("保存"), [this] { saveClick(); });
    Close_btn = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // the policy, read-only
    const std::pair<const char*, const char*> shown[] = {
        {"tbr", "投保人"}, {"cbgs", "承保公司"}, {"tbrq", "投保日期"}, {"bdhm", "交强险保单号"}};
    for (const auto& [f, label] : shown) {
        auto* e = new QLineEdit(PolicyText(policy, f), this);
        e->setObjectName(QStringLiteral("policy_") + QLatin1String(f));
        e->setReadOnly(true);
        grid->addWidget(new QLabel(S(label), this), row / 2, (row % 2) * 2, Qt::AlignRight);
        grid->addWidget(e, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    // Rounds up to an even position so the claim fields begin on a new grid line: four policy
    // fields leave row at 4, five would take it from 5 to 6.
    row += row % 2;
    for (const char* f : {"cxrq", "cxdd", "cxms", "pfje", "pfrq", "dsy", "memo"}) {
        const QString name = QLatin1String(f);
        QWidget* c = nullptr;
        if (name == QLatin1String("pfje")) {
            auto* e = new DigitEdit(this);
            // The minus sign lets a negative amount be entered; saveClick refuses zero but not
            // negative values.
            e->setExtraChars(QStringLiteral("-."));
            e->setDataField(claims, name);
            c = e;
        } else {
            auto* e = new DBEdit(this);
            e->setDataField(claims, name);
            // The two dates cannot be typed; they come from the date button added below.
            e->setReadOnly(name == QLatin1String("cxrq") || name == QLatin1String("pfrq"));
            c = e;
        }
        c->setObjectName(name);
        controls_.insert(name, c);
        const auto* field = std::find_if(std::begin(kClaimFields), std::end(kClaimFields),
                                        [&](const ClaimField& cf) { return name == QLatin1String(cf.field); });
        grid->addWidget(new QLabel(S(field->label), this), row / 2, (row % 2) * 2, Qt::AlignRight);
        grid->addWidget(c, row / 2, (row % 2) * 2 + 1);
        ++row;
        if (name == QLatin1String("cxrq") || name == QLatin1String("pfrq")) {
            QPushButton* b = AddDateButton(c, claims, name);
            connect(b, &QPushButton::clicked, c, [c] { c->setFocus(); });
        }
    }
    // A dataset already inserting or editing is left as it is, so a new row keeps its state.
    if (claims->State() == dsBrowse && !claims->IsEmpty()) claims->Edit();
    watchDataSet(claims);
    setCloseQuestion(S("确认放弃保存当前信息吗？             "), S("警告信息"));
}

void Tsglpnrf::saveClick() {
    ClientDataSet* claims = dm2->cds_sglp;
    if (!claims->Active()) return;
    const auto refuse = [this](const char* field, const char* message) {
        Say(S(message));
        controls_.value(QLatin1String(field))->setFocus();
    };
    if (PolicyText(claims, "cxrq").isEmpty()) return refuse("cxrq", "出险日期不能为空");
    if (PolicyText(claims, "pfje").isEmpty()) return refuse("pfje", "赔付金额不能为空");
    if (claims->FieldByName(QStringLiteral("pfje")).AsFloat() == 0.0) return refuse("pfje", "赔付金额不能为零");
    // A new claim draws its number inside the saving transaction.
    if (!runWithTotal(OpenMode == QLatin1String("new") ? "claim_insert" : "claim_update", claims)) {
        Say(S("事故理赔信息保存失败。"));
        return;
    }
    // The batch has already written the row, so the local copy is discarded rather than left as a
    // pending change.
    if (claims->State() != dsBrowse) claims->Cancel();
    claims->CancelUpdates();
    Say(S("事故理赔信息保存成功。"));
    ReopenQuietly(*claims);
    // Switched off before accept, so that closing does not ask about abandoning a claim just
    // saved.
    setCloseQuestionEnabled(false);
    accept();
}

} // namespace tarvik
