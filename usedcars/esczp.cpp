/*
 * Shows up to six photos of one deal in a grid and edits them through the shared dataset
 * dm2->cds_esc_jy_tp. The first show opens the deal's row, or appends one in edit mode, and fills
 * the boxes. The menus then act on the box named by CurrentPicture, changing the dataset field and
 * the box together. The changes gather in the dataset until done() asks and either applies or
 * cancels them. The opener has to set the Photo properties before the first show, because they are
 * read there.
 */
#include "usedcars/esczp.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/storedpicture.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escphoto.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>

namespace tarvik {

Tesc_zp_F::Tesc_zp_F(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("esc_zp_F"));
    setWindowTitle(S("二手车照片"));
    resize(900, 620);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 6; ++i) {
        auto* box = new EscPhotoBox(this);
        // The column name doubles as the box's object name, which is how boxOf() finds the box
        // again. For i = 4 this gives "pic5" in row 1, column 1 of the grid.
        const QString column = QStringLiteral("pic%1").arg(i + 1);
        box->setObjectName(column);
        box->setToolTip(S("双击选择照片"));
        grid->addWidget(box, i / 3, i % 3);
        Boxes[i] = box;
        // The box the menu opens over names the photo it acts on.
        box->aboutToShow = [this, column] { CurrentPicture = column; };
        Choose_item[i] = box->addMenuItem(S("选择照片"), [this] { chooseClick(); });
        SaveAs_item[i] = box->addMenuItem(S("图片另存为 …"), [this] { saveAsClick(); });
        box->menu()->addSeparator();
        Clear_item[i] = box->addMenuItem(S("清除图片"), [this] { clearClick(); });
    }
}

int Tesc_zp_F::boxOf(const QString& column) const {
    for (int i = 0; i < 6; ++i)
        if (Boxes[i]->objectName() == column) return i;
    return -1;
}

void Tesc_zp_F::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    // Qt can send further show events to the same form; loading again would reopen the dataset
    // over unsaved photos.
    shown_ = true;
    RunGuarded([this] { formShow(); });
}

void Tesc_zp_F::formShow() {
    for (EscPhotoBox* box : Boxes)
        box->clearPicture();
    ClientDataSet* ds = dm2->cds_esc_jy_tp;
    // The photos stand under the deal's own dealer, so that a deal another dealer's station shows
    // keeps its photos where its dealer finds them.
    const QString dealer = PhotoDealer.trimmed().isEmpty() ? DealerCode.trimmed() : PhotoDealer.trimmed();
    const bool found = OpenWith(*ds,
                                EscDealSql("deal_photos"),
                                {{QStringLiteral("jxsh"), dealer},
                                 {QStringLiteral("zyh"), PhotoDealNo.trimmed()},
                                 {QStringLiteral("dph"), PhotoVin.trimmed()}});
    const bool editable = PhotoEditFlag == QLatin1String("Y");
    if (editable) {
        if (found) {
            ds->Edit();
        } else {
            // The keys are set at once because the row is posted by the first photo chosen or
            // cleared, or by done(). An appended row therefore counts as a change even when no
            // photo was touched.
            ds->Append();
            ds->FieldByName(QStringLiteral("zyh")).SetAsString(PhotoDealNo.trimmed());
            ds->FieldByName(QStringLiteral("dph")).SetAsString(PhotoVin.trimmed());
            ds->FieldByName(QStringLiteral("jxsh")).SetAsString(dealer);
        }
    }
    for (int i = 0; i < 6; ++i) {
        Choose_item[i]->setEnabled(editable);
        Clear_item[i]->setEnabled(editable);
        if (found) Boxes[i]->showStored(ds->FieldByName(QStringLiteral("pic%1").arg(i + 1)).Value());
    }
}

void Tesc_zp_F::chooseClick() {
    ClientDataSet* ds = dm2->cds_esc_jy_tp;
    const int at = boxOf(CurrentPicture);
    if (!ds->Active() || at < 0) return;
    const std::optional<QByteArray> jpeg = ChooseUsedCarPhoto();
    if (!jpeg) return;
    // Each Post puts the dataset back into browse state, so a second photo needs a new Edit. A row
    // still being appended must stay in its insert state.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(CurrentPicture).SetValue(*jpeg);
    ds->Post();
    Boxes[at]->showStored(*jpeg);
}

void Tesc_zp_F::saveAsClick() {
    const int at = boxOf(CurrentPicture);
    if (at >= 0) SaveUsedCarPhotoAs(*Boxes[at], QStringLiteral("Save as"));
}

void Tesc_zp_F::clearClick() {
    ClientDataSet* ds = dm2->cds_esc_jy_tp;
    const int at = boxOf(CurrentPicture);
    if (!ds->Active() || at < 0) return;
    if (ds->State() == dsBrowse) ds->Edit();
    // A cleared photo is stored as a marker value, which showStored() later shows as an empty box.
    ds->FieldByName(CurrentPicture).SetValue(QByteArray(kClearedPicture));
    ds->Post();
    Boxes[at]->clearPicture();
}

void Tesc_zp_F::done(int result) {
    RunGuarded([] {
        ClientDataSet* ds = dm2->cds_esc_jy_tp;
        if (!ds->Active()) return;
        // An open edit or appended row is posted first, so that ChangeCount() includes it.
        if (ds->State() != dsBrowse) ds->Post();
        if (ds->ChangeCount() == 0) return;
        if (MessageBox(S("信息已经修改，您是要保存这些照片吗？  "), S("警告信息"), MsgIcon::Warning, {mbYes, mbNo}, mbNo) ==
            mbYes)
            ds->ApplyUpdates(0); // a refusal is told by the dataset's reconcile handler
        else
            ds->CancelUpdates();
    });
    QDialog::done(result);
}

} // namespace tarvik
