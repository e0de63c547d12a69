/*
 * Edits one return request on the current row of the shared cds_tccl dataset and moves it through
 * the states kept in zt: 1 after a save, 2 after review, 3 after approval. firstShown enables the
 * actions that fit the row's state. A save goes through checkRules, which keeps the vehicle's szck
 * and xsgsdm in members, and beforeApply, which writes them to the row with the new number and the
 * names of the sent attachments. Review and approval do not take that path: they set their own
 * fields and send them through applyDecision. Only an approval that was stored goes on to the
 * after-sales server.
 */
#include "contracts/tcclnr.h"

#include "contracts/htfollowsql.h"
#include "contracts/khcl.h"
#include "contracts/kpfj.h"
#include "contracts/prompts.h"
#include "contracts/xsht.h"
#include "core/configure.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/remote/appserverconnection.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "prospects/visitforms.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

using prompts::tell;

namespace {

void warnBox(const QString& text, const char* caption) {
    MessageBox(text, S(caption), MsgIcon::Warning);
}

// Writes the decision the request's row holds. The server's refusal of the whole apply (a right the
// operator lacks) is told in its words before the decision's failure; a row another workstation
// changed meanwhile is told by the dataset.
bool applyDecision(ClientDataSet& ds) {
    try {
        // Ends the pending edit first, so that the fields shClick or spClick has just set are part
        // of what is applied. The 0 passed to ApplyUpdates tolerates no errors, and a returned
        // error count of 0 is the only outcome that counts as success.
        ds.CheckBrowseMode();
        return ds.ApplyUpdates(0) == 0;
    } catch (const ServerError& e) {
        LogCaught();
        if (!RefusalTold(e)) ShowPlainMessage(e.message()); // a refusal: told as received
    } catch (const std::exception&) {
        // Logged without a box of its own; the false returned below makes shClick or spClick tell
        // the failure.
        LogCaught();
    }
    return false;
}

} // namespace

Ttcclnrf::Ttcclnrf(QWidget* parent) : DocumentForm(dm->cds_tccl, parent) {
    setObjectName(QStringLiteral("tcclnrf"));
    setWindowTitle(S("退车处理"));
    setCloseQuestion(S("您确认放弃修改吗？             "));
    setSaveWords({.failed = S("退车申请信息保存失败."), .saved = S("退车申请信息保存成功.")});
    setFieldsPerRow(2);
    Close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    save_spbtn = addAction({.caption = S("保存")}, [this] { save_spbtnClick(); });
    sh = addAction({.caption = S("审核"), .rightCode = QStringLiteral("B050907")}, [this] { shClick(); });
    sp = addAction({.caption = S("审批"), .rightCode = QStringLiteral("B050908")}, [this] { spClick(); });
    // All three start disabled because the row's state is first read in firstShown, which enables
    // those that fit it.
    for (FormAction* a : {save_spbtn, sh, sp})
        a->setEnabled(false);
    for (const auto& [f, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"cx", "车系"}, {"xh", "车型"}, {"wlh", "物料号"}, {"cpms", "产品描述"}, {"ys", "车辆颜色"},
             {"fdjh", "发动机号"}, {"dph", "底盘号"}, {"hgzh", "合格证号"}, {"pzlx", "配置"}, {"ns", "内饰"}})
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = Editor::Text, .readOnly = true});
    addField({.field = QStringLiteral("sqr"), .label = S("申请人"), .editor = Editor::Text});
    addField({.field = QStringLiteral("sqrq"), .label = S("申请日期"), .editor = Editor::Text});
    addField({.field = QStringLiteral("sqly"), .label = S("申请理由"), .editor = Editor::Memo});
    addField({.field = QStringLiteral("url2"), .label = S("申请报告"), .editor = Editor::Text, .readOnly = true});
    addField({.field = QStringLiteral("url"), .label = S("附件"), .editor = Editor::Text, .readOnly = true});
    addField({.field = QStringLiteral("tclx"), .label = S("退车类型"), .editor = Editor::Combo,
              .codes = {S("客户退车"), S("公司退车"), QString()}});
    addField({.field = QStringLiteral("tcly"), .label = S("退车来源"), .editor = Editor::Combo,
              .codes = {S("客户档案"), S("库存")}});
    // Both combos only display what the row holds. cxButton1Click reads tcly from the row as well,
    // so the source must already be in the row before a vehicle can be chosen.
    control(QStringLiteral("tclx"))->setEnabled(false);
    control(QStringLiteral("tcly"))->setEnabled(false);
    const auto chooser = [this](const char* caption, QLineEdit*& box, QPushButton*& button, const char* boxName,
                                const char* buttonName, const QString& filter) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(S(caption), this);
        box = new QLineEdit(this);
        label->setBuddy(box);
        row->addWidget(label);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setReadOnly(true);
        button = new QPushButton(S("选择附件"), this);
        button->setObjectName(QString::fromLatin1(buttonName));
        // In a Qt dialog an auto-default button can be triggered by Enter; switched off so that
        // Enter in a field does not open the file dialog.
        button->setAutoDefault(false);
        // The lambda copies the QLineEdit pointer, so box must have been assigned before this
        // point; the member has no initial value to fall back on. An empty path leaves the earlier
        // choice in the box.
        connect(button, &QPushButton::clicked, this, [box, filter] {
            const QString path = OpenFileDialog(filter);
            if (!path.isEmpty()) box->setText(path);
        });
        row->addWidget(box, 1);
        row->addWidget(button);
        bodyLayout()->addLayout(row);
    };
    // These two boxes hold local paths and belong to no dataset field. The names under which the
    // files were stored are in url2 and url, shown read-only above, and beforeApply links the two.
    chooser("申请报告", Edit2, SpeedButton4, "Edit2", "SpeedButton4", S("压缩文件 (*.rar)"));
    chooser("附件", url_edt, url_spt, "url_edt", "url_spt", S("图片 (*.jpg *.jpeg *.bmp)"));
    auto* row = new QHBoxLayout;
    cxButton1 = new QPushButton(S("选择"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(false);
    connect(cxButton1, &QPushButton::clicked, this, [this] { RunAction({}, [this] { cxButton1Click(); }); });
    ST = new QLabel(this);
    ST->setObjectName(QStringLiteral("ST"));
    row->addWidget(cxButton1);
    row->addWidget(ST);
    row->addStretch(1);
    bodyLayout()->addLayout(row);
}

// Gives an empty string while the dataset is closed, so callers treat a closed dataset like an
// empty field. Trimming keeps padded column values from failing comparisons such as shzt against
// "1".
QString Ttcclnrf::text(const char* field) const {
    ClientDataSet* ds = master();
    return ds->Active() ? ds->FieldByName(QString::fromLatin1(field)).AsString().trimmed() : QString();
}

// Chooses the label and actions from zt and shzt. With zt 2 and shzt "1" the request can be
// approved; with zt 2 and another shzt it can be reviewed again. With zt 3 and shzt "1" nothing is
// enabled, while another shzt leaves approval open. An empty zt converts to 0, matches no case and
// leaves all three actions disabled.
void Ttcclnrf::firstShown() {
    const int zt = text("zt").toInt();
    const bool passed = text("shzt") == QLatin1String("1");
    if (zt == 1) {
        ST->setText(S("未审核"));
        save_spbtn->setEnabled(true);
        sh->setEnabled(true);
    } else if (zt == 2) {
        ST->setText(S("已审核"));
        (passed ? sp : sh)->setEnabled(true);
    } else if (zt == 3) {
        ST->setText(passed ? S("已审批") : S("已审核"));
        if (!passed) sp->setEnabled(true);
    }
}

void Ttcclnrf::cxButton1Click() {
    ClientDataSet* ds = master();
    const QString source = text("tcly");
    if (source.isEmpty()) return tell(S("请选择退车来源."));
    if (source != S("客户档案") && source != S("库存")) return tell(S("请选择正确的退车来源."));
    QString dph;
    PrivateQuery row;
    if (source == S("客户档案")) {
        Tkhclf chooser(this);
        chooser.ChooserCaller = QStringLiteral("tcclnrf");
        ExecModal(chooser);
        // Closing the chooser without a choice falls back to the chassis number already in the
        // row, so its details are simply read again.
        dph = chooser.ChosenChassisNo.isEmpty() ? text("dph") : chooser.ChosenChassisNo;
        row.open(HtFollowSql("return_vehicle_archive"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}});
    } else {
        std::unique_ptr<QWidget> picker(Forms().create(QStringLiteral("Tkcf")));
        // The stock form is created by name and may not be registered; its mode and its result
        // therefore pass through Qt properties instead of a typed class.
        if (!picker) return tell(QString::fromUtf8(kNotProvided));
        picker->setProperty("CallerMode", QStringLiteral("tcclnrf"));
        if (auto* dialog = qobject_cast<QDialog*>(picker.get())) ExecModal(*dialog);
        const QString chosen = picker->property("ChosenChassisNo").toString().trimmed();
        dph = chosen.isEmpty() ? text("dph") : chosen;
        row.open(HtFollowSql("return_vehicle_stock"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}});
    }
    // Nothing has been written to the row yet, so an unknown chassis number leaves the earlier
    // vehicle as it was.
    if (row->IsEmpty()) {
        if (QWidget* w = control(QStringLiteral("sqr"))) w->setFocus();
        return tell(S("没有找到相关车辆信息。"));
    }
    // Edit is called only when the row is not already being edited or inserted, so a new request
    // stays an insert.
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    // These nine columns have the same names in both queries and in the request; a column added
    // here must be returned by return_vehicle_archive and by return_vehicle_stock.
    for (const char* f : {"cx", "xh", "wlh", "cpms", "fdjh", "dph", "hgzh", "pzlx", "ns"})
        ds->FieldByName(QString::fromLatin1(f)).SetAsString(row.text(QString::fromLatin1(f)));
    // The colour is copied apart from the loop because the archive query names it clys and the
    // stock query ys.
    ds->FieldByName(QStringLiteral("ys"))
        .SetAsString(row.text(source == S("客户档案") ? QStringLiteral("clys") : QStringLiteral("ys")));
}

// The checks run from cheap to costly: extension, size, readability, the server's check, then the
// sending. Each failure is told and returns false. remoteName is handed to SendAttachment only at
// the end, so it stays as the caller left it when a check refuses the file.
bool Ttcclnrf::uploadAttachment(const QString& path, bool report, QString& remoteName) {
    const QFileInfo info(path);
    // suffix() takes the part after the last dot, so "a.b.rar" gives ".rar". A name without a
    // suffix gives an empty text, which both format checks below refuse. The upper-case copy
    // serves only the comparison; the name sent to the server keeps the original case.
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString upper = ext.toUpper();
    if (report && upper != QLatin1String(".RAR")) {
        tell(S("上传的附件格式必须为压缩rar格式，请核对。"));
        return false;
    }
    if (!report && upper != QLatin1String(".JPG") && upper != QLatin1String(".BMP") && upper != QLatin1String(".JPEG")) {
        tell(S("图片必须为压缩格式JPG|JPEG|BMP，请核对。"));
        return false;
    }
    // A file of exactly 504800 bytes passes and one of 504801 is refused. A missing file skips
    // this test and is told as not found below.
    if (info.exists() && info.size() > kReturnAttachmentLimit) {
        warnBox(report ? S("rar文件大于500K，请处理后再上传！             ")
                       : S("文件大于500K，请处理后再上传！             "),
                "警告信息");
        return false;
    }
    QFile file(path);
    if (!info.exists() || !file.open(QIODevice::ReadOnly)) {
        warnBox(S("找不到指定的附件，请检查路径！"), "警告");
        return false;
    }
    // The server judges the content too: a renamed file or one grown since it was chosen is refused.
    try {
        // Reading one byte more than the limit is enough to expose an oversized file: one that has
        // grown to 600000 bytes arrives as 504801 bytes, which is over the limit, without being
        // read whole.
        ExecuteWith(*dm->cds_tmp, HtFollowSql("return_attachment_check"),
                    {{QStringLiteral("name"), QStringLiteral("tccl") + ext},
                     {QStringLiteral("content"), file.read(kReturnAttachmentLimit + 1)},
                     {QStringLiteral("kind"), report ? QStringLiteral("rar") : QStringLiteral("picture")}});
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e)) warnBox(e.message(), "警告信息");
        return false;
    }
    return SendAttachment(path, QStringLiteral("tccl"), remoteName);
}

// The platform's save: a chosen vehicle of the vehicle records, the number drawn and the attachments
// checked and sent after the checks (an attachment refused or not sent stops the save), the outcome
// told in its words.
void Ttcclnrf::save_spbtnClick() {
    if (!master()->Active()) return;
    save();
}

bool Ttcclnrf::checkRules() {
    const QString dph = text("dph");
    if (dph.isEmpty()) {
        tell(S("请选择退车车辆。"));
        return false;
    }
    PrivateQuery vehicle;
    if (!vehicle.open(HtFollowSql("return_vehicle_master"), {{QStringLiteral("dph"), dph}})) {
        tell(S("车辆明细总库找不到该车辆的信息，请核对信息。"));
        return false;
    }
    // Kept for beforeApply, which writes both into the row. They are read again at each check, so
    // they belong to the vehicle being saved even if another was chosen since the last save.
    warehouse_ = vehicle.text(QStringLiteral("szck"));
    salesCompany_ = vehicle.text(QStringLiteral("xsgsdm"));
    return true;
}

// Relies on checkRules having filled warehouse_ and salesCompany_. Everything that can stop the
// save comes before the first field is set, so a refused attachment leaves the row's fields
// unchanged.
void Ttcclnrf::beforeApply() {
    ClientDataSet* ds = master();
    QString number;
    // The yymm value is cut from the compact server date: "20261215" gives "2612".
    QueryString(HtFollowSql("return_number"), QStringLiteral("ddh"), number,
                {{QStringLiteral("yymm"), ServerDateCompact.mid(2, 4)}, {QStringLiteral("jxsh"), DealerCode}});
    QString date, time;
    GetServerDate(&date, &time);
    QString report, picture;
    // An empty box means no attachment and is skipped. The report goes first, and if it fails the
    // picture is not tried.
    if ((!Edit2->text().isEmpty() && !uploadAttachment(Edit2->text(), true, report)) ||
        (!url_edt->text().isEmpty() && !uploadAttachment(url_edt->text(), false, picture)))
        return stopSave();
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QStringLiteral("szck")).SetAsString(warehouse_);
    ds->FieldByName(QStringLiteral("xsgsdm")).SetAsString(salesCompany_);
    ds->FieldByName(QStringLiteral("zyh")).SetAsString(QStringLiteral("T") + number.trimmed());
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    ds->FieldByName(QStringLiteral("jxsjc")).SetAsString(DealerShortName);
    // A saved request is always in state 1, the one in which firstShown offers both saving and
    // review.
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    // The name is written only when a file was sent in this save, so saving again without choosing
    // one keeps the attachment the row already has.
    if (!report.isEmpty()) ds->FieldByName(QStringLiteral("url2")).SetAsString(report);
    if (!picture.isEmpty()) ds->FieldByName(QStringLiteral("url")).SetAsString(picture);
}

// Rereads the stored row and turns off the question about abandoned changes, since the changes are
// now saved.
void Ttcclnrf::afterSave() {
    ReopenQuietly(*master());
    setCloseQuestionEnabled(false);
}

// Review sets state 2 with shzt "1", the pair for which firstShown offers approval. The form
// closes with accept() only after the row was written; on failure it stays open.
void Ttcclnrf::shClick() {
    ClientDataSet* ds = master();
    const QString zyh = text("zyh");
    if (MessageBox(S("确认审核退货单【") + zyh + S("】吗？"), S("确认"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    ds->FieldByName(QStringLiteral("shzt")).SetAsString(QStringLiteral("1"));
    ds->FieldByName(QStringLiteral("shr")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("shrq")).SetAsString(ContractToday());
    if (!applyDecision(*ds)) {
        MessageBox(S("退货单【") + zyh + S("】审核失败！"), S("提示"), MsgIcon::Warning);
        return;
    }
    tell(S("退货单【") + zyh + S("】审核成功！"));
    setCloseQuestionEnabled(false);
    accept();
}

// Approval sets state 3 with shzt "1", after which firstShown enables nothing more. It records its
// operator and time in zbshr and zbshsj, so the reviewer's shr and shrq remain.
void Ttcclnrf::spClick() {
    ClientDataSet* ds = master();
    const QString zyh = text("zyh");
    if (MessageBox(S("确认审批退货单【") + zyh + S("】吗？"), S("确认"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    QString date, time;
    GetServerDate(&date, &time, true);
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("3"));
    ds->FieldByName(QStringLiteral("shzt")).SetAsString(QStringLiteral("1"));
    ds->FieldByName(QStringLiteral("zbshr")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("zbshsj")).SetAsString(date + time);
    if (!applyDecision(*ds)) {
        MessageBox(S("退货单【") + zyh + S("】审批失败！"), S("提示"), MsgIcon::Warning);
        return;
    }
    // Runs only after the approval has been stored, so a failed approval never removes the vehicle
    // from the after-sales store.
    if (AfterSalesSync == QLatin1String("1")) removeFromAfterSales(text("dph"));
    tell(S("退货单【") + zyh + S("】审批成功！"));
    setCloseQuestionEnabled(false);
    accept();
}

void Ttcclnrf::removeFromAfterSales(const QString& dph) {
    // Only this dealer's after-sales rows of the vehicle; errors leave the approval as it is.
    try {
        if (!dm->main_sktcnt || !dm->main_sktcnt->connected()) ConnectAfterSalesServer();
        // The connection is tested again because the attempt above may not have succeeded; without
        // one the removal is skipped without a message.
        if (!dm->main_sktcnt || !dm->main_sktcnt->connected()) return;
        const Params values{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), dph}};
        // Both statements go in one batch with the same dealer and chassis number, the customers
        // before the vehicle.
        RunSqlBatch(dm->main_sktcnt, {{HtFollowSql("after_sales_customers_of_vehicle"), values},
                                      {HtFollowSql("after_sales_vehicle"), values}});
    } catch (const Error&) {
        LogCaught();
    }
}

} // namespace tarvik
