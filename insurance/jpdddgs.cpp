/*
 * Edits the quantity and note of one order line through data-bound fields, so the dataset holds
 * what is typed and the dialog keeps no copy. The caller puts the dataset on the line, in edit or
 * insert state, before building the dialog. okClick posts that edit, and done() cancels it for a
 * result other than Accepted. Whether the note is mandatory is settled once in the constructor and
 * enforced in okClick.
 */
#include "insurance/jpdddgs.h"

#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

Tjpdd_dgs_f::Tjpdd_dgs_f(ClientDataSet* lines, const QString& kind, QWidget* parent)
    : QDialog(parent), ddmx_cds(lines) {
    setObjectName(QStringLiteral("jpdd_dgs_f"));
    setWindowTitle(S("输入订购数"));
    // Both conditions must hold: a "皮套" line of kind "3" shows no notes and may leave MEMO empty.
    // CLMC is read at this moment, so a new line must have its name filled in before the dialog is
    // built.
    seatCover_ = kind == QLatin1String("2") &&
                 lines->FieldByName(QStringLiteral("CLMC")).AsString().contains(S("皮套"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto field = [&](const char* label, const char* name, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(name) + QStringLiteral("_edit"));
        e->setDataField(lines, QLatin1String(name));
        e->setReadOnly(readOnly);
        form->addRow(S(label), e);
        return e;
    };
    CLH_edit = field("备件编号", "CLH", true);
    CLMC_edit = field("备件名称", "CLMC", true);
    CLDJ_edit = field("单价", "CLDJ", true);
    DW_edit = field("单位", "DW", true);
    CLS_edit = field("订购数", "CLS", false);
    MEMO_edit = field("订货说明", "MEMO", false);
    layout->addLayout(form);
    Note1 = new QLabel(S("注意：Tervane汽车座椅有多个配套厂，各配套厂供应的座椅尺寸不同。"), this);
    Note2 = new QLabel(S("请服务站在订购“皮套”的时候，注明座椅的生厂厂家。"), this);
    for (QLabel* note : {Note1, Note2}) {
        note->setStyleSheet(QStringLiteral("color: red"));
        note->setVisible(seatCover_);
        layout->addWidget(note);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Ok_btn = new QPushButton(S("确定(&O)"), this);
    Ok_btn->setObjectName(QStringLiteral("Ok_btn"));
    Ok_btn->setDefault(true);
    Cancel_btn = new QPushButton(S("取消(&C)"), this);
    Cancel_btn->setObjectName(QStringLiteral("Cancel_btn"));
    Cancel_btn->setAutoDefault(false);
    connect(Ok_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { okClick(); }); });
    connect(Cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(Ok_btn);
    buttons->addWidget(Cancel_btn);
    layout->addLayout(buttons);
}

void Tjpdd_dgs_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The fields above are read-only, so the focus goes to the quantity. With its text selected,
    // typing replaces the proposed number instead of adding digits to it.
    CLS_edit->setFocus();
    CLS_edit->selectAll();
}

void Tjpdd_dgs_f::okClick() {
    if (seatCover_ && MEMO_edit->text().trimmed().isEmpty()) {
        ShowInfo(S("请在订货说明中注明桌椅的生产厂家。   "));
        MEMO_edit->setFocus();
        return;
    }
    // Post comes before accept(): if it throws, accept() is skipped and the dialog stays open with
    // the line still being edited.
    ddmx_cds->Post();
    accept();
}

// QDialog leads accept(), reject(), Esc and the window's close button here, so one check covers
// them all. After okClick the line is already posted and nothing is cancelled.
void Tjpdd_dgs_f::done(int result) {
    // Closing any other way drops the line's edit: a new line disappears, a changed one stays as it was.
    if (result != QDialog::Accepted && (ddmx_cds->State() == dsEdit || ddmx_cds->State() == dsInsert))
        ddmx_cds->Cancel();
    QDialog::done(result);
}

} // namespace tarvik
