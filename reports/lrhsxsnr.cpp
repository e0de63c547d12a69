/*
 * Edits one record of the new-car profit account, either the list's current row or one appended
 * when Mode is "new". Preview and save both go through calculateTheMoney, which reads the inputs
 * from the controls and writes the rounded figures into the row. A save is stopped when an input
 * is no number, and a new record receives its month just before it is applied.
 */
#include "reports/lrhsxsnr.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "reports/lrhsparts.h"
#include "reports/lrhsesc.h"
#include "reports/lrhsxs.h"

#include <QLineEdit>

namespace tarvik {

namespace {

// The inputs of the record; the other fields are computed.
const char* const kInputs[] = {"yxsml", "cjfjs", "sksxf", "btml", "rl", "sc", "xc", "cwlx", "cw", "misry",
                               "js", "xz", "gtfy_xshsbl", "ndz", "dz_xshsbl", "tzz"};

bool isInput(const QString& field) {
    for (const char* f : kInputs)
        if (field == QLatin1String(f)) return true;
    return false;
}

} // namespace

// A dataset passed in stays the caller's. Without one the form creates its own and remembers it in
// own_, which the destructor deletes; own_ stays null in the other case.
Txshslrnrf::Txshslrnrf(ClientDataSet* records, QWidget* parent)
    : DocumentForm(records ? records : new ClientDataSet(QStringLiteral("cds_xshslr")), parent) {
    if (!records) {
        own_ = master();
        own_->SetRemoteServer(dm->cds_pub->RemoteServer());
        own_->SetProviderName(QStringLiteral("dsp_pub"));
    }
    setObjectName(QStringLiteral("xshslrnrf"));
    setWindowTitle(S("销售核算利润"));
    setSaveWords({.failed = S("信息保存失败。"), .saved = S("信息保存成功。")});
    // Every field outside kInputs is read-only, so the dealer, the month and the computed figures
    // cannot be typed over.
    AddProfitFields(*this, NewCarProfitColumns(), [](const QString& field) { return !isInput(field); });
    preview_btn = addAction({.caption = S("预览")}, [this] { previewClick(); });
    preview_btn->setObjectName(QStringLiteral("preview_btn"));
    save_btn = addAction({.caption = S("保存")}, [this] { saveClick(); });
    save_btn->setObjectName(QStringLiteral("save_btn"));
    close_btn = addAction({.caption = S("关闭")}, [this] { close(); });
    close_btn->setObjectName(QStringLiteral("close_btn"));
}

Txshslrnrf::~Txshslrnrf() {
    delete own_;
}

void Txshslrnrf::firstShown() {
    RunGuarded([this] {
        // Leaves only the guarded lambda; an opened record keeps the row the list stands on.
        if (Mode != QLatin1String("new")) return;
        // A new record among the dealer's own records (never another dealer's).
        ClientDataSet* ds = master();
        OpenWith(*ds, QStringLiteral("select * from xshslr where jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
        ds->Append();
        ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        ds->FieldByName(QStringLiteral("cp")).SetAsString(DealerShortName);
    });
}

// The texts are checked before the row is touched, so a bad input leaves the figures as they were,
// with the focus on the field to correct.
bool Txshslrnrf::calculateTheMoney() {
    QHash<QString, double> inputs;
    for (const char* f : kInputs) {
        const QString text = ControlText(control(QLatin1String(f))).trimmed();
        // A blank input is left out of the hash and therefore counts as 0.
        if (text.isEmpty()) continue;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) {
            MessageBox(S("“%1”不是有效的数字。").arg(text), S("错误"), MsgIcon::Error);
            control(QLatin1String(f))->setFocus();
            return false;
        }
        inputs.insert(QLatin1String(f), v);
    }
    ClientDataSet* ds = master();
    // An appended row is already writable; only a row being browsed has to be switched to edit
    // first.
    if (ds->State() == dsBrowse) ds->Edit();
    const QHash<QString, double> figures = NewCarProfitFigures(inputs);
    // Rounds to two decimals, 1234.567 becoming 1234.57. Each figure is rounded from its own exact
    // value, not summed from rounded parts.
    for (auto it = figures.begin(); it != figures.end(); ++it)
        ds->FieldByName(it.key()).SetAsFloat(qRound64(it.value() * 100) / 100.0);
    return true;
}

// The result can be ignored, since calculateTheMoney has already told the operator about a bad
// input.
void Txshslrnrf::previewClick() {
    calculateTheMoney();
}

// The platform's save: the inputs must be numbers (the figures written as they are checked), a new
// record filed under the server's month last, the outcome told.
void Txshslrnrf::saveClick() {
    if (master()->Active()) save();
}

bool Txshslrnrf::checkRules() {
    return calculateTheMoney();
}

// Only a new record gets its yf here, the first six characters of the server's date, so a record
// opened from the list keeps the month it was filed under.
void Txshslrnrf::beforeApply() {
    if (Mode != QLatin1String("new")) return;
    ClientDataSet* ds = master();
    QString date, time;
    GetServerDate(&date, &time);
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("yf")).SetAsString(date.left(6));
}

} // namespace tarvik
