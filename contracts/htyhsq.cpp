/*
 * Files a discount request for the current contract. The form edits a row of the shared cds_yhsh
 * and shows contract data from cds_xsht beside it in plain boxes. Choosing an approving position
 * looks up its level, and saving sends the row to a server statement that returns the request's
 * number, which is then written back into the local row.
 */
#include "contracts/htyhsq.h"

#include "contracts/htfollowsql.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

using prompts::tell;

// The returned pairs tie each box to its field of cds_xsht, so FillContractBoxes can fill them
// later without knowing the list. The boxes are not bound to the dataset and do not follow it.
QList<QPair<QString, QLineEdit*>> AddContractBoxes(DocumentForm* form) {
    QList<QPair<QString, QLineEdit*>> boxes;
    const std::pair<const char*, const char*> shown[] = {{"cx", "车系"},     {"xh", "车型"},     {"wlh", "物料号"},
                                                        {"clys", "车辆颜色"}, {"fdjh", "发动机号"}, {"dph", "底盘号"},
                                                        {"yhmc", "客户名称"}, {"xsy", "销售员"}};
    // In the places of the fields, so that the fields added after them follow them.
    for (const auto& [field, caption] : shown) {
        // The prefix keeps the object name apart from a field editor of the same name: cx becomes
        // "contract_cx". The temporary string lives until the call returns, so its c_str() is
        // valid there.
        QLineEdit* box = DisplayEdit(form, (std::string("contract_") + field).c_str());
        WideEnoughFor(box, QStringLiteral("YLS5015TAT26QJXWHT"));
        form->addDisplay(S(caption), box);
        boxes.append({QString::fromLatin1(field), box});
    }
    return boxes;
}

// Without an open, non-empty contract list the boxes are cleared, so they do not keep the data of
// an earlier contract.
void FillContractBoxes(const QList<QPair<QString, QLineEdit*>>& boxes) {
    ClientDataSet* c = dm->cds_xsht;
    for (const auto& [field, box] : boxes)
        box->setText(c->Active() && !c->IsEmpty() ? c->FieldByName(field).AsString().trimmed() : QString());
}

Thtyhsqf::Thtyhsqf(QWidget* parent) : DocumentForm(dm2->cds_yhsh, parent) {
    setObjectName(QStringLiteral("htyhsqf"));
    setWindowTitle(S("合同优惠申请"));
    setFieldsPerRow(2);
    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
    save_btn->setObjectName(QStringLiteral("save_btn"));
    explainAction = addAction({.caption = S("说明")}, [] {});
    Close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    Close_btn->setObjectName(QStringLiteral("Close_btn"));
    contractBoxes_ = AddContractBoxes(this);
    addField({.field = QStringLiteral("lb"), .label = S("类别"), .editor = Editor::Text, .readOnly = true});
    addField({.field = QStringLiteral("je"), .label = S("申请优惠金额"), .editor = Editor::Digits});
    addField({.field = QStringLiteral("sqnr"), .label = S("申请优惠说明"), .editor = Editor::Text});
    addField({.field = QStringLiteral("shzw"), .label = S("审批职务"), .editor = Editor::Combo});
    for (const auto& [f, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"shyj", "审批意见"}, {"shr", "审批人"}, {"shsj", "审批时间"}})
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = Editor::Text, .readOnly = true});
    // The choices are the positions the dealer has discount levels for, so that positionChosen can
    // look up the level of the one taken.
    DBComboBox* positions = FieldCombo(
        this, QStringLiteral("shzw"),
        [] {
            QStringList out;
            PrivateQuery q;
            q.open(HtFollowSql("discount_levels"), {{QStringLiteral("jxsh"), DealerCode}});
            for (q->First(); !q->Eof(); q->Next())
                out << q.text(QStringLiteral("zw"));
            return out;
        },
        true);
    connect(positions, &DBComboBox::valueChosen, this, [this] { RunGuarded([this] { positionChosen(); }); });
}

// The boxes are filled at showing and not in the constructor, so they show the contract that is
// current at that time.
void Thtyhsqf::firstShown() {
    FillContractBoxes(contractBoxes_);
}

// Stores the level shjb that belongs to the chosen position; save_btnClick sends both. When the
// lookup opens without a result, shjb stays as it was, and an error is only logged so that the
// operator can go on.
void Thtyhsqf::positionChosen() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    try {
        PrivateQuery q;
        if (!q.open(HtFollowSql("discount_level"), {{QStringLiteral("jxsh"), DealerCode},
                                                    {QStringLiteral("zw"), ds->FieldByName(QStringLiteral("shzw")).AsString().trimmed()}}))
            return;
        // A field can be set only in an editing state. A row that is being edited or inserted
        // stays in its state.
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        ds->FieldByName(QStringLiteral("shjb")).SetValue(q->FieldByName(QStringLiteral("shjb")).Value());
    } catch (const Error&) {
        LogCaught();
    }
}

// Not the platform save: the server's statement numbers and stores the request, not an apply of the form.
void Thtyhsqf::save_btnClick() {
    if (!dm->cds_xsht->Active()) return;
    ClientDataSet& ds = *master();
    // Posts a pending edit first, so that the checks and the statement below see what was typed
    // last.
    ds.CheckBrowseMode();
    const auto value = [&ds](const char* field) { return ds.FieldByName(QString::fromLatin1(field)).AsString().trimmed(); };
    // Tested as text, because AsFloat would turn an empty amount into a number and hide that it
    // was left out.
    if (value("je").isEmpty()) return tell(S("请填写申请优惠金额。"));
    if (value("shzw").isEmpty()) return tell(S("请填写审批职务。"));
    // The number is the contract's next one, drawn where the request is stored.
    QString bh;
    try {
        PrivateQuery q;
        // Opened as a query although it stores the request, because it answers with the new number
        // in bh.
        q.open(HtFollowSql("file_discount_request"),
               {{QStringLiteral("jxsh"), DealerCode},
                {QStringLiteral("htbh"), value("htbh")},
                {QStringLiteral("lb"), value("lb")},
                {QStringLiteral("je"), ds.FieldByName(QStringLiteral("je")).AsFloat()},
                {QStringLiteral("sqr"), value("sqr")},
                {QStringLiteral("sqrq"), value("sqrq")},
                {QStringLiteral("sqnr"), ds.FieldByName(QStringLiteral("sqnr")).AsString()},
                {QStringLiteral("shzw"), value("shzw")},
                {QStringLiteral("shjb"), ds.FieldByName(QStringLiteral("shjb")).AsInteger()}});
        bh = q.text(QStringLiteral("bh"));
    } catch (const Error&) {
        // The dialog stays open and the local row has no new number, so the operator can save
        // again.
        LogCaught();
        return tell(S("该客户申请优惠失败。"));
    }
    // Reached only after the server has stored the request; the local row now gets its number and
    // dealer to agree with it.
    ds.Edit();
    ds.FieldByName(QStringLiteral("bh")).SetAsString(bh);
    ds.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds.Post();
    // Makes the local row count as unchanged. Otherwise its changes would stay in the log, and a
    // later apply of this dataset would send the request a second time.
    ds.MergeChangeLog();
    tell(S("该客户申请优惠成功。"));
    accept();
}

} // namespace tarvik
