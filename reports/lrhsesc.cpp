/*
 * Fits the shared profit account list and the document form to the used-car accounts. The list
 * hands its own dataset to the view form, which shows the record the list stands on; opened
 * without records, the view creates a dataset and deletes it itself.
 */
#include "reports/lrhsesc.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

#include <QVBoxLayout>

namespace tarvik {

// The columns are passed by address, so the table has to outlive the list; the function's static
// vector does. The same table gives the view form its fields.
Teschslrmlf::Teschslrmlf(QWidget* parent)
    : ProfitAccountList({.formName = "eschslrmlf",
                         .caption = "二手车核算利润",
                         .table = "eschslr",
                         .columns = &UsedCarProfitColumns(),
                         .templateName = "二手车核算利润导入模板",
                         .withNew = false},
                        parent) {}

void Teschslrmlf::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Teschslrnrf form(ds, this);
    ExecModal(form);
}

// The base needs a dataset at once, so a new one is created in the initializer and fetched back
// through master() to be connected.
Teschslrnrf::Teschslrnrf(ClientDataSet* records, QWidget* parent)
    : DocumentForm(records ? records : new ClientDataSet(QStringLiteral("cds_eschslr")), parent) {
    if (!records) {
        own_ = master();
        own_->SetRemoteServer(dm->cds_pub->RemoteServer());
        own_->SetProviderName(QStringLiteral("dsp_pub"));
    }
    setObjectName(QStringLiteral("eschslrnrf"));
    setWindowTitle(S("二手车核算利润"));
    setCloseQuestionEnabled(false);
    AddProfitFields(*this, UsedCarProfitColumns(), [](const QString&) { return true; });
    preview_btn = addAction({.caption = S("预览")}, [] {});
    preview_btn->setVisible(false);
    // Not the platform save: a view of imported records, whose 保存 stays hidden and does nothing.
    save_btn = addAction({.caption = S("保存")}, [] {});
    save_btn->setVisible(false);
    close_btn = addAction({.caption = S("关闭")}, [this] { close(); });
}

Teschslrnrf::~Teschslrnrf() {
    // Null when the caller supplied the records, and deleting null does nothing, so the list's
    // dataset survives.
    delete own_;
}

} // namespace tarvik
